import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { highlightRuns, renderHighlight } from "../../src/highlight";

const T = true;
const F = false;

describe("highlightRuns", () => {
  it.each([
    ["one unmatched run", "abc", [F, F, F], [["abc", F]]],
    ["one matched run", "abc", [T, T, T], [["abc", T]]],
    [
      "runs start and end at flag changes",
      "abcde",
      [T, F, F, T, T],
      [
        ["a", T],
        ["bc", F],
        ["de", T],
      ],
    ],
    ["a single character", "x", [T], [["x", T]]],
    // Each emoji is two UTF-16 units but one code point with one flag; the
    // last character must survive the cut.
    [
      "characters above U+FFFF",
      "a😀b😀",
      [F, T, F, T],
      [
        ["a", F],
        ["😀", T],
        ["b", F],
        ["😀", T],
      ],
    ],
    [
      "a run of astral characters",
      "😀😀x",
      [T, T, F],
      [
        ["😀😀", T],
        ["x", F],
      ],
    ],
    [
      "CJK and combining marks count per code point",
      "中文e\u0301",
      [T, F, F, T],
      [
        ["中", T],
        ["文e", F],
        ["\u0301", T],
      ],
    ],
  ])("%s", (_name, text, highlight, expected) => {
    const runs = highlightRuns({ text, highlight });
    expect(runs.map((r) => [r.text, r.matched])).toEqual(expected);
    expect(runs.map((r) => r.text).join("")).toBe(text);
  });
});

describe("renderHighlight", () => {
  const html = (node: unknown) => renderToStaticMarkup(<>{node}</>);

  it("shows nothing without a value and the plain text when it is empty or has no flags", () => {
    expect(renderHighlight(undefined)).toBeNull();
    expect(renderHighlight(null)).toBeNull();
    expect(renderHighlight({ text: "", highlight: [] })).toBe("");
    expect(renderHighlight({ text: "abc", highlight: undefined as unknown as boolean[] })).toBe("abc");
  });

  it("draws matched runs in weight 500 and red, the others plainly, with nothing between", () => {
    expect(html(renderHighlight({ text: "ab😀", highlight: [F, T, T] }))).toBe(
      '<span>a</span><span style="font-weight:500;color:rgb(220 38 38)">b😀</span>',
    );
  });
});
