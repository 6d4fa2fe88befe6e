import type { ResultRow } from "./resultSource";

/** The columns of the result list, by the field each one shows. */
export type ColumnField = "fileName" | "path";

/** A sort wish of the grid's headers: a column and its direction. */
export interface SortWish {
  field: string;
  sort: "asc" | "desc" | null | undefined;
}

const TEXT_OF: Record<ColumnField, (row: ResultRow) => string> = {
  fileName: (row) => row.fileName.name.text,
  path: (row) => row.path.text,
};

const collator = new Intl.Collator();

/**
 * The loaded rows in the order the list shows them: best first without a
 * wish, else by the wished column's text one way or the other. Rows of equal
 * text keep their best-first order either way. `rows` is left as it is.
 */
export function shownOrder(rows: ResultRow[], wish: SortWish | undefined): ResultRow[] {
  const text = wish && wish.sort ? TEXT_OF[wish.field as ColumnField] : undefined;
  if (!text) return rows;
  const way = wish!.sort === "desc" ? -1 : 1;
  const keyed = rows.map((row) => ({ row, key: text(row) }));
  keyed.sort((a, b) => way * collator.compare(a.key, b.key));
  return keyed.map(({ row }) => row);
}

/** How far down the scroll range the next rows are asked for. */
export const NEXT_ROWS_AT = 0.7;

export interface ScrollState {
  top: number;
  viewportHeight: number;
  contentHeight: number;
  loaded: number;
  count: number;
}

/**
 * Whether the list should ask for the rows after those it has: it holds fewer
 * than the search found, and it has been scrolled to `NEXT_ROWS_AT` of its
 * scroll range (a list that does not scroll has no range to reach).
 */
export function wantsNextRows({ top, viewportHeight, contentHeight, loaded, count }: ScrollState): boolean {
  const range = contentHeight - viewportHeight;
  return loaded < count && range > 0 && top >= range * NEXT_ROWS_AT;
}
