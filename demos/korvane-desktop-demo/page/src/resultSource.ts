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
}

/**
 * The grid's remote data source for one search: fetches the asked rows one
 * `get_result_detail` at a time, best first whatever the sort wish. A request
 * from index 0 replaces the list's rows, a later one appends. Rows that
 * arrive for a replaced list go nowhere.
 */
export function makeDataSource(deps: DataSourceDeps) {
  const { count, list } = deps;
  return async ({ skip, limit, sortInfo }: RowRequest): Promise<RowPage> => {
    deps.onPageDone(false);
    console.log("load data: ", skip, limit, sortInfo);
    const last = Math.min(skip + limit, count) - 1;
    const fetched: ResultRow[] = [];
    for (let index = skip; index <= last; index++) {
      const detail = await deps.getResultDetail(index);
      if (list.replaced) return { count, data: [] };
      // Null only comes once a newer search replaced the stored results.
      if (detail === null) {
        deps.onPageDone(true);
        return { count, data: [] };
      }
      fetched.push(toResultRow(detail));
    }
    list.rows = list.rows.slice(0, skip).concat(fetched);
    deps.onRows(list.rows);
    deps.onPageDone(true);
    return { count, data: fetched };
  };
}
