// A loopback stand-in for the window shell: serves the page's assets and
// carries the page's invocations to the native command tool, whose events it
// streams back. Listens on 127.0.0.1 only.
import { spawn } from "node:child_process";
import { readFile } from "node:fs/promises";
import http from "node:http";
import path from "node:path";
import readline from "node:readline";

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
 */
export async function startHarness({ invokeTool, assets, env = {} }) {
  const tool = spawn(invokeTool, [], { stdio: ["pipe", "pipe", "pipe"], env: { ...process.env, ...env } });
  const toolOutput = [];
  tool.stderr.on("data", (chunk) => toolOutput.push(chunk.toString()));
  const pending = [];
  const eventStreams = new Set();
  const bufferedEvents = [];
  const invocations = [];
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
      const data = `data: ${JSON.stringify(message)}\n\n`;
      if (eventStreams.size === 0) bufferedEvents.push(data);
      for (const stream of eventStreams) stream.write(data);
      return;
    }
    const waiting = pending.shift();
    if (!waiting) throw new Error(`unexpected answer from ${invokeTool}: ${line}`);
    waiting.writeHead(200, { "content-type": "application/json" });
    waiting.end(JSON.stringify(message));
  });

  const server = http.createServer(async (request, response) => {
    const url = new URL(request.url, "http://127.0.0.1");
    if (request.method === "POST" && url.pathname === "/__harness/invoke") {
      let body = "";
      for await (const chunk of request) body += chunk;
      const call = JSON.parse(body);
      invocations.push({ ...call, at: Date.now() });
      pending.push(response);
      tool.stdin.write(JSON.stringify({ cmd: call.cmd, args: call.args }) + "\n");
      return;
    }
    if (url.pathname === "/__harness/events") {
      response.writeHead(200, { "content-type": "text/event-stream", "cache-control": "no-store" });
      response.write(": open\n\n");
      eventStreams.add(response);
      for (const data of bufferedEvents.splice(0)) response.write(data);
      request.on("close", () => eventStreams.delete(response));
      return;
    }
    try {
      const body = await assets(request.url);
      const type = CONTENT_TYPES[path.extname(url.pathname)] ?? CONTENT_TYPES[".html"];
      response.writeHead(200, { "content-type": type, "cache-control": "no-store" });
      response.end(body);
    } catch (error) {
      response.writeHead(500);
      response.end(String(error));
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();

  return {
    url: `http://127.0.0.1:${port}/`,
    invocations,
    toolOutput: () => toolOutput.join(""),
    async close() {
      for (const stream of eventStreams) stream.end();
      server.closeAllConnections?.();
      await new Promise((resolve) => server.close(resolve));
      tool.stdin.end();
      if (tool.exitCode === null) {
        const exited = new Promise((resolve) => tool.once("exit", resolve));
        const timer = setTimeout(() => tool.kill(), 5000);
        await exited;
        clearTimeout(timer);
      }
    },
  };
}
