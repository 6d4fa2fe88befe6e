// The grid asks for the native scroll bar's width many times in every render,
// and each answer costs a probe element laid out in the document: a layout of
// the whole page in the middle of React's commit, several times over. The
// width only changes with the zoom or the screen's scale, both of which resize
// the window, so it is measured once per kind of scroll bar and measured anew
// after a resize.
const measured = new Map<boolean, number>();
if (typeof window !== "undefined") window.addEventListener("resize", () => measured.clear());

function measure(hideNativeScrollbarIfPossible: boolean): number {
  if (typeof document === "undefined" || !document.body) return 0;
  const probe = document.createElement("div");
  if (hideNativeScrollbarIfPossible) probe.className = "inovua--hide-native-scroll-if-possible";
  Object.assign(probe.style, {
    width: "100px",
    height: "100px",
    position: "absolute",
    visibility: "hidden",
    boxSizing: "content-box",
    top: "-99999px",
    overflow: "scroll",
  });
  const inner = document.createElement("div");
  probe.appendChild(inner);
  document.body.appendChild(probe);
  const width = probe.offsetWidth - inner.offsetWidth;
  document.body.removeChild(probe);
  return width;
}

export default function getScrollbarWidth(hideNativeScrollbarIfPossible?: boolean): number {
  const kind = hideNativeScrollbarIfPossible === true;
  let width = measured.get(kind);
  if (width === undefined) {
    width = measure(kind);
    measured.set(kind, width);
  }
  return width;
}
