import type { ReactNode } from "react";

/** A text with one flag per character (code point); true marks a matched one. */
export interface HighlightedText {
  text: string;
  highlight: boolean[];
}

export interface Run {
  text: string;
  matched: boolean;
}

/**
 * Cuts `text` into runs of consecutive characters with equal flags. The
 * native side counts flags per code point, so a character outside the Basic
 * Multilingual Plane (two UTF-16 units here) is one character with one flag.
 */
export function highlightRuns({ text, highlight }: HighlightedText): Run[] {
  const chars = Array.from(text);
  const runs: Run[] = [];
  let start = 0;
  for (let o = 1; o <= highlight.length; o++) {
    if (o === highlight.length || highlight[o] !== highlight[o - 1]) {
      runs.push({ text: chars.slice(start, o).join(""), matched: highlight[o - 1] === true });
      start = o;
    }
  }
  return runs;
}

// Characters that reorder the text around them when it is drawn: the
// explicit embeddings, overrides and isolates and the implicit direction
// marks. In a file name they are a disguise ("rtl" + U+202E + "txt.exe" is
// drawn as "rtlexe.txt"), so each is drawn as a visible mark in its place
// instead: one mark for one character, so the highlighted runs still line up
// with the flags.
const BIDI_CONTROL = "[\u061C\u200E\u200F\u202A-\u202E\u2066-\u2069]";
const BIDI_CONTROLS = new RegExp(BIDI_CONTROL);
const BIDI_CONTROL_SPLIT = new RegExp(`(${BIDI_CONTROL})`);
/** The mark drawn for a direction control: "▯", an empty box. */
export const BIDI_MARK = "\u25AF";

function codePointName(char: string): string {
  return "U+" + char.codePointAt(0)!.toString(16).toUpperCase().padStart(4, "0");
}

/** `text` with each direction control drawn as a mark; the text itself when it has none. */
function withMarks(text: string): ReactNode {
  if (!BIDI_CONTROLS.test(text)) return text;
  // With a capturing split the controls stand at the odd places.
  return text.split(BIDI_CONTROL_SPLIT).map((piece, i) =>
    i % 2 === 0 ? (
      piece
    ) : (
      <span key={i} className="bidi-mark" title={codePointName(piece)}>
        {BIDI_MARK}
      </span>
    ),
  );
}

const MATCHED_STYLE = { fontWeight: 500, color: "rgb(220 38 38)" };

/** The inline content of a grid cell: matched runs in red, the rest plain. */
export function renderHighlight(value?: HighlightedText | null): ReactNode {
  if (!value) return null;
  if (value.text === "" || !value.highlight) return withMarks(value.text);
  const marked = BIDI_CONTROLS.test(value.text);
  return highlightRuns(value).map((run, i) => {
    const text = marked ? withMarks(run.text) : run.text;
    return run.matched ? (
      <span key={i} style={MATCHED_STYLE}>
        {text}
      </span>
    ) : (
      <span key={i}>{text}</span>
    );
  });
}
