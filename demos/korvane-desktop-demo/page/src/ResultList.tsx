import DescriptionOutlined from "@mui/icons-material/DescriptionOutlined";
import FolderOutlined from "@mui/icons-material/FolderOutlined";
import CircularProgress from "@mui/material/CircularProgress";
import { DataGrid, GridOverlay, useGridApiRef } from "@mui/x-data-grid";
import type { GridColDef, GridEventListener, GridSortModel, MuiEvent } from "@mui/x-data-grid";
import {
  forwardRef,
  useCallback,
  useEffect,
  useImperativeHandle,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
} from "react";
import type { KeyboardEvent, MouseEvent } from "react";
import { usePage } from "./context";
import { renderHighlight } from "./highlight";
import type { HighlightedText } from "./highlight";
import type { SearchResultSummary, Shell } from "./native";
import { shownOrder, wantsNextRows } from "./resultOrder";
import type { SortWish } from "./resultOrder";
import { makeDataSource } from "./resultSource";
import type { ListRecord, ResultRow } from "./resultSource";

export type OpenMode = "open" | "openFolder";

export interface ResultListHandle {
  selectNext(): void;
  selectPrevious(): void;
  /**
   * Opens the selected hit (or its folder); while the list may still load
   * that row, once it is in. A list that finds nothing opens nothing.
   */
  open(mode: OpenMode): void;
}

export interface ResultListProps {
  query: string;
  /** Called when a path could not be opened, with the shell's reason. */
  onOpenFailed?: (path: string, reason: string) => void;
  /** Called after a click on a row (either button). */
  onRowClick?: () => void;
}

/** The scroll bars' thickness in px, as search.css draws them. */
const SCROLLBAR_SIZE = 10;

/** Rows a request asks for. */
const LIMIT = 50;

/** The whole text of a cut cell shows as its tooltip; a text that fits needs none. */
function titleIfCut(event: MouseEvent<HTMLElement>) {
  const text = event.currentTarget;
  if (text.scrollWidth > text.clientWidth) text.title = text.textContent ?? "";
  else text.removeAttribute("title");
}

function CellText({ value }: { value: HighlightedText }) {
  return (
    <span className="cell-text" onMouseEnter={titleIfCut}>
      {renderHighlight(value)}
    </span>
  );
}

// Made once: columns of a new identity would lose the widths the user gave
// them.
const COLUMNS: GridColDef<ResultRow>[] = [
  {
    field: "fileName",
    headerName: "Name",
    minWidth: 50,
    flex: 1,
    renderCell: ({ row }) => (
      <div className="name-cell">
        {row.fileName.isFolder ? (
          <FolderOutlined fontSize="small" />
        ) : (
          <DescriptionOutlined fontSize="small" />
        )}
        <CellText value={row.fileName.name} />
      </div>
    ),
  },
  {
    field: "path",
    headerName: "Path",
    minWidth: 50,
    flex: 2,
    renderCell: ({ row }) => <CellText value={row.path} />,
  },
];

const rowId = (row: ResultRow) => row.path.text;

/** The grid's load mask: over the rows while they load. */
function LoadMask() {
  return (
    <GridOverlay className="load-mask">
      <CircularProgress className="load-mask-spinner" size={24} />
      <span>Loading</span>
    </GridOverlay>
  );
}

const SLOTS = { loadingOverlay: LoadMask };
const LOCALE_TEXT = { noRowsLabel: "No records available" };

// The page's own keys move and open the selection wherever the focus is; the
// grid's navigation would move its focused cell apart from the selection.
// A header's Enter would sort by it besides.
const PAGE_KEYS = new Set(["ArrowUp", "ArrowDown", "Enter"]);
function leaveKeysToThePage(_params: unknown, event: MuiEvent<KeyboardEvent>) {
  if (PAGE_KEYS.has(event.key)) event.defaultMuiPrevented = true;
}

// No zebra and no hover colour: a row is marked only by being selected.
const GRID_STYLE = {
  "& .MuiDataGrid-row:hover": { backgroundColor: "transparent" },
  "& .MuiDataGrid-row.Mui-selected, & .MuiDataGrid-row.Mui-selected:hover": {
    backgroundColor: "rgba(25, 118, 210, 0.08)",
  },
};

/**
 * The list of one settled query: what outlives a render, read and written
 * synchronously (key repeats can arrive faster than renders).
 */
interface List {
  query: string;
  record: ListRecord;
  search: Promise<SearchResultSummary>;
  selected: number;
  sortWish: SortWish | undefined;
  /** The list's row requests, one after the other. */
  requests: Promise<unknown>;
  busy: boolean;
  /** The loaded rows in the order shown, for `record.rows` under `sortWish`. */
  shown: { from: ResultRow[]; wish: SortWish | undefined; rows: ResultRow[] };
  // An open asked for before the selected row is in: done once the search's
  // rows are in, dropped when the search finds nothing or its rows end short
  // of the selected one.
  pendingOpen: OpenMode | null;
  rowsEnded: boolean;
}

/** What a list's renders show. */
interface ListView {
  rows: ResultRow[];
  summary: Pick<SearchResultSummary, "count">;
  searchDone: boolean;
  pageDone: boolean;
  sortModel: GridSortModel;
}

interface ListState {
  list: List;
  view: ListView;
}

function startList(query: string, shell: Shell): ListState {
  // The search starts as the list is first rendered, so that the native side
  // works while the page renders. The page renders without StrictMode or
  // transitions, so this render runs exactly once.
  console.log("searching... " + query);
  const list: List = {
    query,
    record: { replaced: false, rows: [] },
    search: shell.searchDb(query),
    selected: 0,
    sortWish: undefined,
    requests: Promise.resolve(),
    busy: false,
    shown: { from: [], wish: undefined, rows: [] },
    pendingOpen: null,
    rowsEnded: false,
  };
  const view = {
    rows: [],
    summary: { count: 0 },
    searchDone: false,
    pageDone: true,
    sortModel: [],
  };
  return { list, view };
}

function shownRows(list: List): ResultRow[] {
  const { shown, record, sortWish } = list;
  if (shown.from !== record.rows || shown.wish !== sortWish) {
    list.shown = { from: record.rows, wish: sortWish, rows: shownOrder(record.rows, sortWish) };
  }
  return list.shown.rows;
}

/**
 * The hits of the settled query, best first. Each new query makes a new list
 * whose state starts anew; the grid stays, so that a new list costs no new
 * grid, and the columns keep the widths and the visibility the user gave
 * them.
 */
export const ResultList = forwardRef<ResultListHandle, ResultListProps>(function ResultList(
  { query, onOpenFailed, onRowClick },
  ref,
) {
  const { shell } = usePage();
  const apiRef = useGridApiRef();
  const [state, setState] = useState(() => startList(query, shell));
  let { list, view } = state;
  if (list.query !== query) {
    list.record.replaced = true;
    ({ list, view } = startList(query, shell));
    setState({ list, view });
  }
  // Updates of a replaced list go nowhere, and one that changes nothing
  // renders nothing.
  const update = useCallback((of: List, change: (view: ListView) => Partial<ListView>) => {
    setState((now) => {
      if (now.list !== of) return now;
      const changed = change(now.view);
      const keys = Object.keys(changed) as (keyof ListView)[];
      if (keys.every((key) => changed[key] === now.view[key])) return now;
      return { list: of, view: { ...now.view, ...changed } };
    });
  }, []);
  // The grid's handlers are made once, so that a render of the list that
  // changes nothing the grid shows renders no grid.
  const live = useRef({ list, onRowClick });
  live.current = { list, onRowClick };

  useEffect(() => {
    // A rejected search leaves the list empty under its load mask; the
    // rejection only reaches the console.
    void list.search.then((reply) => {
      if (list.record.replaced) return;
      if (reply.count === 0) {
        list.rowsEnded = true;
        list.pendingOpen = null;
      }
      list.record.rows = [];
      // The rows are asked for as soon as the new data source is in; the
      // mask stays up until they are, rather than going for one frame.
      update(list, (now) => ({
        rows: [],
        summary: reply,
        searchDone: true,
        pageDone: reply.count > 0 ? false : now.pageDone,
      }));
    });
  }, [list]);

  const dataSource = useMemo(
    () =>
      makeDataSource({
        count: view.summary.count,
        list: list.record,
        getResultDetail: (index) => shell.getResultDetail(index),
        // The list's first request for a new source is always from index 0,
        // LIMIT rows: they are fetched from the moment the source is made.
        firstLimit: LIMIT,
        // An empty list that stays empty (the first request, before the
        // search has answered) is no change, and no render of the grid.
        onRows: (next) =>
          update(list, (now) => ({ rows: now.rows.length === 0 && next.length === 0 ? now.rows : next })),
        onPageDone: (done) => {
          update(list, () => ({ pageDone: done }));
          // The first request, made before the search has answered, has no
          // rows to give; only this search's rows settle an open.
          if (done && view.summary.count > 0) {
            list.rowsEnded = true;
            openPending(list);
          }
        },
      }),
    [list, shell, view.summary],
  );

  // The grid's free plan loads no rows itself: the list asks the data
  // source, one request at a time, from index 0 whenever the source or the
  // sort wish is new, and for the next rows once scrolled far enough.
  const source = useRef(dataSource);
  source.current = dataSource;
  const request = useCallback((of: List, skip: number) => {
    of.busy = true;
    const sortInfo = of.sortWish ?? null;
    of.requests = of.requests
      .then(() => source.current({ skip, limit: LIMIT, sortInfo }))
      .catch((error: unknown) => console.error(error))
      .finally(() => {
        of.busy = false;
      });
  }, []);
  useEffect(() => request(list, 0), [dataSource]);
  const count = view.summary.count;
  useEffect(
    () =>
      apiRef.current?.subscribeEvent("scrollPositionChange", ({ top }) => {
        const api = apiRef.current;
        if (!api || list.busy || list.record.replaced) return;
        const { viewportInnerSize, contentSize } = api.getRootDimensions();
        const scrolled = {
          top,
          viewportHeight: viewportInnerSize.height,
          contentHeight: contentSize.height,
          loaded: list.record.rows.length,
          count,
        };
        if (wantsNextRows(scrolled)) request(list, list.record.rows.length);
      }),
    [apiRef, list, count],
  );

  // A header has no prop for its keys; the grid's own handlers must come
  // after the page's wish.
  useEffect(
    () => apiRef.current?.subscribeEvent("columnHeaderKeyDown", leaveKeysToThePage, { isFirst: true }),
    [apiRef],
  );
  // A click on a row leaves typing to the search box. The grid would give
  // the clicked cell its focus, and take the focus back to it each time the
  // cell is drawn again, new rows or not.
  useEffect(
    () =>
      apiRef.current?.subscribeEvent(
        "cellMouseDown",
        (_params, event) => {
          event.defaultMuiPrevented = true;
        },
        { isFirst: true },
      ),
    [apiRef],
  );

  // The rows in the order shown: the loaded rows as the page sorts them.
  // While a new list loads, the grid keeps the rows it had under the mask
  // until the new ones come.
  const shown = useMemo(() => shownOrder(view.rows, view.sortModel[0]), [view.rows, view.sortModel]);
  const loading = !view.searchDone || !view.pageDone;
  const held = useRef<{ list: List; rows: ResultRow[] }>({ list, rows: shown });
  if (!loading || shown.length > 0) held.current = { list, rows: shown };
  const gridRows = held.current.rows;
  // A new list's rows start at the top.
  const drawnList = useRef(list);
  useLayoutEffect(() => {
    if (drawnList.current === held.current.list) return;
    drawnList.current = held.current.list;
    apiRef.current?.scroll({ top: 0 });
  });

  // The selection is handed to the grid as it moves, not through a render
  // of the list: a key held down moves it faster than the grid could render
  // as a whole, while handed over it renders only the rows it changes.
  const showSelection = useCallback(
    (of: List) => {
      const api = apiRef.current;
      if (!api || held.current.list !== of) return;
      const id = held.current.rows[of.selected]?.path.text;
      const ids = api.getSelectedRows();
      if (id === undefined ? ids.size === 0 : ids.size === 1 && ids.has(id)) return;
      api.setRowSelectionModel({ type: "include", ids: new Set(id === undefined ? [] : [id]) });
    },
    [apiRef],
  );
  // After the grid has taken in new rows (its effects run before the list's).
  useEffect(() => showSelection(list));
  const select = useCallback(
    (of: List, index: number) => {
      of.selected = index;
      showSelection(of);
      apiRef.current?.scrollToIndexes({ rowIndex: index });
    },
    [apiRef, showSelection],
  );

  // A failure names what could not be opened: the hit, or its folder.
  const openRow = (row: ResultRow, mode: OpenMode) => {
    const failed = (path: string) => (error: unknown) => {
      console.error(error);
      onOpenFailed?.(path, String(error));
    };
    const path = row.path.text;
    if (mode === "open") shell.openPath(path).catch(failed(path));
    else shell.dirname(path).then((folder) => shell.openPath(folder).catch(failed(folder)), failed(path));
  };
  function openPending(of: List) {
    const mode = of.pendingOpen;
    of.pendingOpen = null;
    const row = shownRows(of)[of.selected];
    if (mode && row) openRow(row, mode);
  }

  useImperativeHandle(ref, () => ({
    selectNext() {
      if (list.selected < shownRows(list).length - 1) select(list, list.selected + 1);
    },
    selectPrevious() {
      if (list.selected > 0) select(list, list.selected - 1);
    },
    open(mode) {
      const row = shownRows(list)[list.selected];
      if (row) openRow(row, mode);
      else if (!list.rowsEnded) list.pendingOpen = mode;
    },
  }));

  const onGridRowClick = useCallback<GridEventListener<"rowClick">>(
    ({ id }) => {
      const { list, onRowClick } = live.current;
      const index = shownRows(list).findIndex((row) => row.path.text === id);
      if (index >= 0) select(list, index);
      onRowClick?.();
    },
    [select],
  );
  // A right click on a row is a click on it too.
  const rowProps = useMemo(() => ({ row: { onContextMenu: () => live.current.onRowClick?.() } }), []);
  const onSortModelChange = useCallback(
    (model: GridSortModel) => {
      const { list } = live.current;
      list.sortWish = model[0];
      update(list, () => ({ sortModel: model }));
      request(list, 0);
    },
    [update],
  );

  return (
    <div className="result-list">
      <DataGrid
        apiRef={apiRef}
        sx={GRID_STYLE}
        rows={gridRows}
        getRowId={rowId}
        columns={COLUMNS}
        // Every loaded row in one page and no page bar: the list loads more
        // as it is scrolled.
        paginationMode="server"
        rowCount={gridRows.length}
        hideFooter
        // The page orders the loaded rows itself (above).
        sortingMode="server"
        sortModel={view.sortModel}
        onSortModelChange={onSortModelChange}
        // The column menu offers what applies: sorting, and hiding or
        // showing columns.
        disableColumnFilter
        // The page draws the scroll bars at this size (search.css), so the
        // grid need not measure them by laying the page out.
        scrollbarSize={SCROLLBAR_SIZE}
        rowHeight={40}
        columnHeaderHeight={40}
        loading={loading}
        slots={SLOTS}
        localeText={LOCALE_TEXT}
        disableMultipleRowSelection
        disableRowSelectionOnClick
        onRowClick={onGridRowClick}
        slotProps={rowProps}
        onCellKeyDown={leaveKeysToThePage}
      />
    </div>
  );
});
