import DescriptionOutlined from "@mui/icons-material/DescriptionOutlined";
import FolderOutlined from "@mui/icons-material/FolderOutlined";
import CircularProgress from "@mui/material/CircularProgress";
import { DataGrid, GridOverlay, useGridApiRef } from "@mui/x-data-grid";
import type {
  GridCellParams,
  GridColDef,
  GridColumnVisibilityModel,
  GridEventListener,
  GridRowSelectionModel,
  GridSortModel,
  MuiEvent,
} from "@mui/x-data-grid";
import { forwardRef, useEffect, useImperativeHandle, useMemo, useRef, useState } from "react";
import type { KeyboardEvent, MouseEvent } from "react";
import { usePage } from "./context";
import { renderHighlight } from "./highlight";
import type { HighlightedText } from "./highlight";
import type { SearchResultSummary } from "./native";
import { shownOrder, wantsNextRows } from "./resultOrder";
import type { ColumnField, SortWish } from "./resultOrder";
import { makeDataSource } from "./resultSource";
import type { ListRecord, ResultRow } from "./resultSource";

export interface ResultListHandle {
  selectNext(): void;
  selectPrevious(): void;
  open(mode: "open" | "openFolder"): void;
}

/** What the user made of the columns, kept from one query's list to the next. */
export interface ColumnLayout {
  widths: Partial<Record<ColumnField, number>>;
  visibility: GridColumnVisibilityModel;
}

export const newColumnLayout = (): ColumnLayout => ({ widths: {}, visibility: {} });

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

const COLUMNS: (GridColDef<ResultRow> & { field: ColumnField; flex: number })[] = [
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

/** The columns, each at the width the user gave it, else at its share. */
function columnsFor(layout: ColumnLayout): GridColDef<ResultRow>[] {
  return COLUMNS.map((column) => {
    const width = layout.widths[column.field];
    return width === undefined ? column : { ...column, flex: undefined, width };
  });
}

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
const PAGE_KEYS = new Set(["ArrowUp", "ArrowDown", "Enter"]);
function leaveKeysToThePage(_params: GridCellParams, event: MuiEvent<KeyboardEvent>) {
  if (PAGE_KEYS.has(event.key)) event.defaultMuiPrevented = true;
}

// No zebra and no hover colour: a row is marked only by being selected.
const GRID_STYLE = {
  "& .MuiDataGrid-row:hover": { backgroundColor: "transparent" },
  "& .MuiDataGrid-row.Mui-selected, & .MuiDataGrid-row.Mui-selected:hover": {
    backgroundColor: "rgba(25, 118, 210, 0.08)",
  },
};

/** The hits of one settled query, best first; made anew for every query. */
export const ResultList = forwardRef<ResultListHandle, { query: string; layout: ColumnLayout }>(
  function ResultList({ query, layout }, ref) {
    const { shell } = usePage();
    const apiRef = useGridApiRef();
    const list = useRef<ListRecord>({ replaced: false, rows: [] }).current;
    const [rows, setRows] = useState<ResultRow[]>([]);
    const [summary, setSummary] = useState<Pick<SearchResultSummary, "count">>({ count: 0 });
    const [selectedIndex, setSelectedIndexState] = useState(0);
    const selected = useRef(0);
    const [searchDone, setSearchDone] = useState(false);
    const [pageDone, setPageDone] = useState(true);
    const [sortModel, setSortModel] = useState<GridSortModel>([]);
    const sortWish = useRef<SortWish | undefined>(undefined);
    // Made once per list: columns that changed identity would lose the
    // widths the user gives them while the list is shown.
    const [columns] = useState(() => columnsFor(layout));

    // The search starts as the list is first rendered, so that the native
    // side works while the grid mounts. The page renders without StrictMode
    // or transitions, so a list's first render runs exactly once.
    const [search] = useState(() => {
      console.log("searching... " + query);
      return shell.searchDb(query);
    });
    useEffect(() => {
      // A rejected search leaves the list empty under its load mask; the
      // rejection only reaches the console.
      void search.then((reply) => {
        if (list.replaced) return;
        list.rows = [];
        setRows([]);
        setSummary(reply);
        setSearchDone(true);
        // The rows are asked for as soon as the new data source is in; the
        // mask stays up until they are, rather than going for one frame.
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
          onPageDone: setPageDone,
        }),
      [list, shell, summary, query],
    );

    // The grid's free plan loads no rows itself: the list asks the data
    // source, one request at a time, from index 0 whenever the source or the
    // sort wish is new and for the next rows once scrolled far enough.
    const source = useRef(dataSource);
    source.current = dataSource;
    const requests = useRef<Promise<unknown>>(Promise.resolve());
    const busy = useRef(false);
    const request = (skip: number) => {
      busy.current = true;
      const sortInfo = sortWish.current ?? null;
      requests.current = requests.current
        .then(() => source.current({ skip, limit: LIMIT, sortInfo }))
        .catch((error: unknown) => console.error(error))
        .finally(() => {
          busy.current = false;
        });
    };
    useEffect(() => request(0), [dataSource]);
    useEffect(
      () =>
        apiRef.current?.subscribeEvent("scrollPositionChange", ({ top }) => {
          const api = apiRef.current;
          if (!api || busy.current || list.replaced) return;
          const { viewportInnerSize, contentSize } = api.getRootDimensions();
          const state = {
            top,
            viewportHeight: viewportInnerSize.height,
            contentHeight: contentSize.height,
            loaded: list.rows.length,
            count: source.current === dataSource ? summary.count : 0,
          };
          if (wantsNextRows(state)) request(list.rows.length);
        }),
      [apiRef, list, dataSource, summary],
    );

    // The rows in the order shown: the loaded rows as the page sorts them.
    // The keys act on this order; read from refs, since key repeats can
    // arrive faster than renders.
    const shown = useMemo(() => shownOrder(rows, sortModel[0]), [rows, sortModel]);
    const shownNow = useRef({ from: list.rows, wish: sortWish.current, rows: shown });
    const shownRows = () => {
      const now = shownNow.current;
      if (now.from !== list.rows || now.wish !== sortWish.current) {
        shownNow.current = {
          from: list.rows,
          wish: sortWish.current,
          rows: shownOrder(list.rows, sortWish.current),
        };
      }
      return shownNow.current.rows;
    };

    const setSelectedIndex = (index: number) => {
      selected.current = index;
      setSelectedIndexState(index);
    };
    const select = (index: number) => {
      setSelectedIndex(index);
      apiRef.current?.scrollToIndexes({ rowIndex: index });
    };

    useImperativeHandle(ref, () => ({
      selectNext() {
        if (selected.current < shownRows().length - 1) select(selected.current + 1);
      },
      selectPrevious() {
        if (selected.current > 0) select(selected.current - 1);
      },
      open(mode) {
        const row = shownRows()[selected.current];
        if (!row) return;
        const path = row.path.text;
        if (mode === "open") void shell.openPath(path);
        else void shell.dirname(path).then((folder) => shell.openPath(folder));
      },
    }));

    const selectedId = shown[selectedIndex]?.path.text;
    const selection = useMemo<GridRowSelectionModel>(
      () => ({ type: "include", ids: new Set(selectedId === undefined ? [] : [selectedId]) }),
      [selectedId],
    );

    const onRowClick: GridEventListener<"rowClick"> = ({ id }) => {
      const index = shownRows().findIndex((row) => row.path.text === id);
      if (index >= 0) select(index);
    };
    const onSortModelChange = (model: GridSortModel) => {
      sortWish.current = model[0];
      setSortModel(model);
      request(0);
    };

    return (
      <div className="result-list">
        <DataGrid
          apiRef={apiRef}
          sx={GRID_STYLE}
          rows={shown}
          getRowId={rowId}
          columns={columns}
          // Every loaded row in one page and no page bar: the list loads
          // more as it is scrolled.
          paginationMode="server"
          rowCount={shown.length}
          hideFooter
          // The page orders the loaded rows itself (above).
          sortingMode="server"
          sortModel={sortModel}
          onSortModelChange={onSortModelChange}
          // The column menu offers what applies: sorting, and hiding or
          // showing columns.
          disableColumnFilter
          initialState={{ columns: { columnVisibilityModel: layout.visibility } }}
          onColumnVisibilityModelChange={(model) => (layout.visibility = model)}
          onColumnWidthChange={({ colDef, width }) => {
            layout.widths[colDef.field as ColumnField] = width;
          }}
          rowHeight={40}
          columnHeaderHeight={40}
          loading={!searchDone || !pageDone}
          slots={SLOTS}
          localeText={LOCALE_TEXT}
          disableMultipleRowSelection
          disableRowSelectionOnClick
          rowSelectionModel={selection}
          onRowClick={onRowClick}
          onCellKeyDown={leaveKeysToThePage}
        />
      </div>
    );
  },
);
