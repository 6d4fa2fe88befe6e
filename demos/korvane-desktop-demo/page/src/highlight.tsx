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

const MATCHED_STYLE = { fontWeight: 500, color: "rgb(220 38 38)" };

/** The inline content of a grid cell: matched runs in red, the rest plain. */
export function renderHighlight(value?: HighlightedText | null): ReactNode {
  if (!value) return null;
  if (value.text === "" || !value.highlight) return value.text;
  return highlightRuns(value).map((run, i) =>
    run.matched ? (
      <span key={i} style={MATCHED_STYLE}>
        {run.text}
      </span>
    ) : (
      <span key={i}>{run.text}</span>
    ),
  );
}
