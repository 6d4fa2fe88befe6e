// A stand-in for the window shell: serves the page's assets on 127.0.0.1 and
// carries the page's invocations, over a WebSocket at /__harness, to the
// native command tool, whose events go back the same way.
import { spawn } from "node:child_process";
import { readFile } from "node:fs/promises";
import http from "node:http";
import path from "node:path";
import readline from "node:readline";
import { acceptWebSocket } from "./websocket.mjs";

const CONTENT_TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".svg": "image/svg+xml",
};

/** Assets read by the real asset lookup through `assetTool <request path>`. */
export function assetsFromTool(assetTool) {
  return (requestPath) =>
    new Promise((resolve, reject) => {
      const child = spawn(assetTool, [requestPath], { stdio: ["ignore", "pipe", "inherit"] });
      const chunks = [];
      child.stdout.on("data", (chunk) => chunks.push(chunk));
      child.on("error", reject);
      child.on("close", (code) =>
        code === 0
          ? resolve(Buffer.concat(chunks))
          : reject(new Error(`${assetTool} ${requestPath}: exit ${code}`)),
      );
    });
}

/** Assets read from a build folder (development only). */
export function assetsFromFolder(folder) {
  return async (requestPath) => {
    const name = requestPath === "/" ? "/index.html" : requestPath.split(/[?#]/)[0];
    try {
      return await readFile(path.join(folder, name));
    } catch {
      return readFile(path.join(folder, "index.html"));
    }
  };
}

/**
 * Starts the harness. `invokeTool` reads {"cmd","args"} lines and answers
 * each with an {"ok"} or {"err"} line, in order, with {"event","payload"}
 * lines in between. Every invocation is logged with the time it arrived.
 * `policy`, when given, is sent as the Content-Security-Policy of every asset.
 */
export async function startHarness({ invokeTool, assets, policy }) {
  const tool = spawn(invokeTool, [], { stdio: ["pipe", "pipe", "pipe"] });
  const toolOutput = [];
  tool.stderr.on("data", (chunk) => toolOutput.push(chunk.toString()));
  const pending = [];
  const invocations = [];
  const sockets = new Set();
  const lines = readline.createInterface({ input: tool.stdout });
  lines.on("line", (line) => {
    let message;
    try {
      message = JSON.parse(line);
    } catch {
      toolOutput.push(line + "\n"); // the commands' own standard-output lines
      return;
    }
    if ("event" in message) {
      for (const send of sockets) send(line);
      return;
    }
    const settle = pending.shift();
    if (!settle) throw new Error(`unexpected answer from ${invokeTool}: ${line}`);
    settle(message);
  });
  tool.on("exit", (code, signal) => {
    for (const settle of pending.splice(0)) settle({ err: `${invokeTool} exited (${code ?? signal})` });
  });

  const server = http.createServer(async (request, response) => {
    try {
      const body = await assets(request.url);
      const type = CONTENT_TYPES[path.extname(new URL(request.url, "http://127.0.0.1").pathname)];
      response.writeHead(200, {
        "content-type": type ?? CONTENT_TYPES[".html"],
        "cache-control": "no-store",
        ...(policy ? { "content-security-policy": policy } : {}),
      });
      response.end(body);
    } catch (error) {
      response.writeHead(500);
      response.end(String(error));
    }
  });
  // The page sends {"id","cmd","args"} and gets {"id","ok"} or {"id","err"}.
  server.on("upgrade", (request, socket) => {
    if (request.url !== "/__harness") return socket.destroy();
    const send = acceptWebSocket(request, socket, async (text) => {
      const { id, cmd, args } = JSON.parse(text);
      send(JSON.stringify({ id, ...(await invoke(cmd, args)) }));
    });
    sockets.add(send);
    socket.on("close", () => sockets.delete(send));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();

  function invoke(cmd, args) {
    invocations.push({ cmd, args, at: Date.now() });
    return new Promise((resolve) => {
      pending.push(resolve);
      tool.stdin.write(JSON.stringify({ cmd, args }) + "\n");
    });
  }

  return {
    url: `http://127.0.0.1:${port}/`,
    invocations,
    toolOutput: () => toolOutput.join(""),
    /** Stops serving, ends the tool's input and resolves with its exit code. */
    async close() {
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
      tool.stdin.end();
      if (tool.exitCode === null && tool.signalCode === null) {
        const exited = new Promise((resolve) => tool.once("exit", resolve));
        const timer = setTimeout(() => tool.kill(), 5000);
        await exited;
        clearTimeout(timer);
      }
      return tool.exitCode;
    },
  };
}
