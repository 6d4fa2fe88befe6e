import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { BIDI_MARK, highlightRuns, renderHighlight } from "../../src/highlight";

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

  describe("direction controls", () => {
    const CONTROLS = [
      "061C",
      "200E",
      "200F",
      "202A",
      "202B",
      "202C",
      "202D",
      "202E",
      "2066",
      "2067",
      "2068",
      "2069",
    ];
    const mark = (code: string) => `<span class="bidi-mark" title="${code}">${BIDI_MARK}</span>`;

    it.each(CONTROLS)("U+%s is drawn as a mark, in plain and in highlighted text", (hex) => {
      const text = `a${String.fromCodePoint(parseInt(hex, 16))}b`;
      const plain = html(renderHighlight({ text, highlight: undefined as unknown as boolean[] }));
      expect(plain).toBe(`a${mark("U+" + hex)}b`);
      expect(html(renderHighlight({ text, highlight: [F, F, F] }))).toBe(
        `<span>a${mark("U+" + hex)}b</span>`,
      );
    });

    it("keeps the runs on their characters: one mark per control, wherever the runs cut", () => {
      // "rtl" U+202E "txt.exe" with "txt" matched, then the override itself
      // matched together with the letters beside it; controls side by side.
      const name = "rtl\u202Etxt.exe";
      expect(html(renderHighlight({ text: name, highlight: [F, F, F, F, T, T, T, F, F, F, F] }))).toBe(
        `<span>rtl${mark("U+202E")}</span><span style="font-weight:500;color:rgb(220 38 38)">txt</span><span>.exe</span>`,
      );
      expect(html(renderHighlight({ text: name, highlight: [F, F, T, T, T, F, F, F, F, F, F] }))).toBe(
        `<span>rt</span><span style="font-weight:500;color:rgb(220 38 38)">l${mark("U+202E")}t</span><span>xt.exe</span>`,
      );
      expect(html(renderHighlight({ text: "\u2067\u202E😀", highlight: [T, F, T] }))).toBe(
        `<span style="font-weight:500;color:rgb(220 38 38)">${mark("U+2067")}</span><span>${mark("U+202E")}</span>` +
          `<span style="font-weight:500;color:rgb(220 38 38)">😀</span>`,
      );
    });
  });
});
