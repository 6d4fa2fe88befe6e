import type { HighlightedText } from "./highlight";
import type { SearchResultDetail } from "./native";

export interface ResultRow {
  path: HighlightedText;
  fileName: { isFolder: boolean; name: HighlightedText };
}

export function toResultRow(detail: SearchResultDetail): ResultRow {
  return {
    path: { text: detail.path, highlight: detail.path_matches },
    fileName: {
      isFolder: detail.is_folder,
      name: { text: detail.file_name, highlight: detail.file_name_matches },
    },
  };
}

/** The part of a result list that outlives one render: read and written synchronously. */
export interface ListRecord {
  /** Set once the list has been replaced by a newer query's list. */
  replaced: boolean;
  /** rows[i] is always the grid's row i. */
  rows: ResultRow[];
}

export interface RowRequest {
  skip: number;
  limit: number;
  sortInfo: unknown;
}

export interface RowPage {
  count: number;
  data: ResultRow[];
}

export interface DataSourceDeps {
  count: number;
  list: ListRecord;
  getResultDetail(index: number): Promise<SearchResultDetail | null>;
  onRows(rows: ResultRow[]): void;
  onPageDone(done: boolean): void;
  /**
   * The `limit` of the grid's first request, when the grid's requests are
   * known to start with {skip: 0, limit: firstLimit}: those rows are then
   * fetched from the moment the data source is made, while the grid still
   * renders, and that request takes them.
   */
  firstLimit?: number;
}

/** Why a run of detail requests gave no rows. */
type Stop = "replaced" | "gone";

/**
 * The grid's remote data source for one search: fetches the asked rows one
 * `get_result_detail` at a time, best first whatever the sort wish. A request
 * from index 0 replaces the list's rows, a later one appends. Rows that
 * arrive for a replaced list go nowhere.
 */
export function makeDataSource(deps: DataSourceDeps) {
  const { count, list } = deps;

  // Rows `skip` to `last`, each request sent once the one before has answered.
  const fetchRows = async (skip: number, last: number): Promise<ResultRow[] | Stop> => {
    const fetched: ResultRow[] = [];
    for (let index = skip; index <= last; index++) {
      const detail = await deps.getResultDetail(index);
      if (list.replaced) return "replaced";
      // Null only comes once a newer search replaced the stored results.
      if (detail === null) return "gone";
      fetched.push(toResultRow(detail));
    }
    return fetched;
  };

  // The grid only asks for rows once it has rendered with this data source;
  // the first rows need not wait for that. Only the request they were
  // fetched for takes them, and any other waits until they are in, so that
  // one detail request at most is in flight.
  const { firstLimit } = deps;
  let early: Promise<ResultRow[] | Stop> | null =
    firstLimit !== undefined && count > 0 ? fetchRows(0, Math.min(firstLimit, count) - 1) : null;
  early?.catch(() => undefined);

  return async ({ skip, limit, sortInfo }: RowRequest): Promise<RowPage> => {
    deps.onPageDone(false);
    console.log("load data: ", skip, limit, sortInfo);
    const last = Math.min(skip + limit, count) - 1;
    const pending = early;
    early = null;
    let outcome: ResultRow[] | Stop;
    if (pending !== null && skip === 0 && limit === firstLimit) {
      outcome = await pending;
    } else {
      if (pending !== null) await pending.catch(() => undefined);
      outcome = await fetchRows(skip, last);
    }
    if (outcome === "replaced") return { count, data: [] };
    if (outcome === "gone") {
      deps.onPageDone(true);
      return { count, data: [] };
    }
    list.rows = list.rows.slice(0, skip).concat(outcome);
    deps.onRows(list.rows);
    deps.onPageDone(true);
    return { count, data: outcome };
  };
}
