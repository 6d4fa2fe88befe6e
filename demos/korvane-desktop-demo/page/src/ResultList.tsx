import ReactDataGridModule from "@inovua/reactdatagrid-community";
import type { TypeComputedProps } from "@inovua/reactdatagrid-community/types";
import DescriptionOutlined from "@mui/icons-material/DescriptionOutlined";
import FolderOutlined from "@mui/icons-material/FolderOutlined";
import {
  forwardRef,
  useEffect,
  useImperativeHandle,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
} from "react";
import type { MutableRefObject } from "react";
import { usePage } from "./context";
import { renderHighlight } from "./highlight";
import type { SearchResultSummary } from "./native";
import { makeDataSource } from "./resultSource";
import type { ListRecord, ResultRow } from "./resultSource";

// Under "type": "module" the grid's CommonJS default export arrives as the
// module object.
const ReactDataGrid =
  (ReactDataGridModule as unknown as { default?: typeof ReactDataGridModule }).default ?? ReactDataGridModule;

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

const COLUMNS = [
  {
    name: "fileName",
    header: "Name",
    minWidth: 50,
    defaultFlex: 1,
    render: ({ data }: { data: ResultRow }) => (
      <div className="name-cell">
        {data.fileName.isFolder ? (
          <FolderOutlined fontSize="small" />
        ) : (
          <DescriptionOutlined fontSize="small" />
        )}
        <span className="name-cell-text">{renderHighlight(data.fileName.name)}</span>
      </div>
    ),
  },
  {
    name: "path",
    header: "Path",
    minWidth: 50,
    defaultFlex: 2,
    render: ({ data }: { data: ResultRow }) => renderHighlight(data.path),
  },
];

const TOTAL_FLEX = COLUMNS.reduce((total, column) => total + column.defaultFlex, 0);

/** The columns at fixed widths: each its flex share of `width`. */
function columnsAtShares(width: number) {
  let left = width;
  return COLUMNS.map((column, i) => {
    const share = i === COLUMNS.length - 1 ? left : Math.round((width * column.defaultFlex) / TOTAL_FLEX);
    left -= share;
    return { ...column, defaultFlex: undefined, defaultWidth: Math.max(column.minWidth, share) };
  });
}

const SCROLL_PROPS = { autoHide: false, alwaysShowTrack: true };

/** The width of the list on screen now, before a new one replaces it, if there is one. */
function gridWidthNow(): number | null {
  const root = document.querySelector(".result-list")?.firstElementChild;
  return root ? root.clientWidth || null : null;
}

/** The hits of one settled query, best first; made anew for every query. */
export const ResultList = forwardRef<ResultListHandle, ResultListProps>(function ResultList(
  { query, onOpenFailed, onRowClick },
  ref,
) {
  const { shell } = usePage();
  const list = useRef<ListRecord>({ replaced: false, rows: [] }).current;
  const [rows, setRows] = useState<ResultRow[]>([]);
  const [summary, setSummary] = useState<Pick<SearchResultSummary, "count">>({ count: 0 });
  const [selectedIndex, setSelectedIndexState] = useState(0);
  const selected = useRef(0);
  const [searchDone, setSearchDone] = useState(false);
  const [pageDone, setPageDone] = useState(true);
  const grid = useRef<MutableRefObject<TypeComputedProps | null> | null>(null);
  // An open asked for before the selected row is in: done once the search's
  // rows are in, dropped when the search finds nothing or its rows end short
  // of the selected one.
  const pendingOpen = useRef<OpenMode | null>(null);
  const rowsEnded = useRef(false);

  // The grid learns its width from a resize observation, and React renders
  // that update only after the browser may have painted a frame: a new grid
  // would first show both columns at their minimum width. So until the grid
  // is ready, the columns take fixed widths at their shares of the width the
  // list had before this one (the same box, read before it is replaced), or
  // of the width measured before the first paint when there was none. Once
  // the grid knows its width, the next render the list makes anyway turns
  // the columns to flex; a change of width makes one at once.
  const [measuredWidth, setMeasuredWidth] = useState<number | null>(gridWidthNow);
  const gridKnowsWidth = useRef(false);
  useLayoutEffect(() => {
    if (measuredWidth === null) setMeasuredWidth(gridWidthNow());
  }, [measuredWidth]);
  useEffect(() => {
    const onResize = () => setMeasuredWidth(gridWidthNow());
    window.addEventListener("resize", onResize);
    return () => window.removeEventListener("resize", onResize);
  }, []);
  const fixedColumns = useMemo(
    () => (measuredWidth ? columnsAtShares(measuredWidth) : COLUMNS),
    [measuredWidth],
  );
  const columns = gridKnowsWidth.current ? COLUMNS : fixedColumns;

  // The search starts as the list is first rendered, so that the native side
  // works while the grid mounts. The page renders without StrictMode or
  // transitions, so a list's first render runs exactly once.
  const [search] = useState(() => {
    console.log("searching... " + query);
    return shell.searchDb(query);
  });
  useEffect(() => {
    // A rejected search leaves the list empty under its load mask; the
    // rejection only reaches the console.
    void search.then((reply) => {
      if (list.replaced) return;
      if (reply.count === 0) {
        rowsEnded.current = true;
        pendingOpen.current = null;
      }
      list.rows = [];
      setRows([]);
      setSummary(reply);
      setSearchDone(true);
      // The grid asks for the rows as soon as it has the new data source; the
      // mask stays up until they are in rather than going for one render.
      if (reply.count > 0) setPageDone(false);
    });
    return () => {
      list.replaced = true;
    };
  }, [list, search]);

  const dataSource = useMemo(
    () =>
      makeDataSource({
        count: summary.count,
        list,
        getResultDetail: (index) => shell.getResultDetail(index),
        // An empty list that stays empty (the first request, before the
        // search has answered) is no change, and no render of the grid.
        onRows: (next) =>
          setRows((previous) => (previous.length === 0 && next.length === 0 ? previous : next)),
        onPageDone: (done) => {
          setPageDone(done);
          // The grid's first request, made before the search has answered,
          // has no rows to give; only this search's rows settle an open.
          if (done && summary.count > 0) {
            rowsEnded.current = true;
            openPending();
          }
        },
      }),
    [list, shell, summary, query],
  );

  // Key repeats can arrive faster than renders, so the handlers read the
  // selection and the rows from refs, not from the last render.
  const setSelectedIndex = (index: number) => {
    selected.current = index;
    setSelectedIndexState(index);
  };
  const select = (index: number) => {
    setSelectedIndex(index);
    grid.current?.current?.scrollToIndex(index);
  };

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
  const openPending = () => {
    const mode = pendingOpen.current;
    pendingOpen.current = null;
    const row = list.rows[selected.current];
    if (mode && row) openRow(row, mode);
  };

  useImperativeHandle(ref, () => ({
    selectNext() {
      if (selected.current < list.rows.length - 1) select(selected.current + 1);
    },
    selectPrevious() {
      if (selected.current > 0) select(selected.current - 1);
    },
    open(mode) {
      const row = list.rows[selected.current];
      if (row) openRow(row, mode);
      else if (!rowsEnded.current) pendingOpen.current = mode;
    },
  }));

  return (
    <div className="result-list">
      <ReactDataGrid
        style={{ flex: 1, minHeight: 0 }}
        idProperty="path.text"
        columns={columns}
        dataSource={dataSource}
        pagination
        livePagination
        limit={50}
        scrollThreshold={0.7}
        loading={!searchDone || !pageDone}
        // The mask goes as soon as the rows are in, not 50 ms later.
        livePaginationLoadMaskHideDelay={0}
        loadingText="Loading"
        enableSelection
        selected={rows[selectedIndex]?.path.text ?? null}
        activeIndex={selectedIndex}
        onActiveIndexChange={(index: number) => {
          if (index >= 0) setSelectedIndex(index);
        }}
        // The page's own arrow keys move the selection; the grid's navigation
        // would move it a second time while the grid has the focus.
        enableKeyboardNavigation={false}
        onRowClick={({ rowIndex }: { rowIndex: number }) => {
          if (rowIndex >= 0) select(rowIndex);
          onRowClick?.();
        }}
        onRowContextMenu={() => onRowClick?.()}
        showZebraRows={false}
        showHoverRows={false}
        scrollProps={SCROLL_PROPS}
        onReady={(computed: MutableRefObject<TypeComputedProps | null>) => {
          grid.current = computed;
          gridKnowsWidth.current = true;
        }}
      />
    </div>
  );
});
