#!/usr/bin/env python3
"""Compares db-search-bench with its peers on one corpus, in one run.

The corpus is six copies of /usr (hard-linked from the scan benchmark's tree,
by default /work/corpus, or from /usr itself when that tree is missing) plus a
folder of Chinese file names that this script makes. On it the script times:

- the walk: db-search-bench's scan against `find`, `fd -u` (fd-find, all
  threads) and plocate's `updatedb`;
- every query: db-search-bench (parallel) against `fzf --filter` over the
  same path list (fuzzy, like ours) and `plocate -i` over its own index of the
  same tree (substring matching);
- a database of about 10,000,000 entries built from a path list, to show
  that the search time grows linearly with the entries.

It prints one table with the ratios, then the goals and whether they are met.
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

QUERIES = [
    # (query, substring-like: plocate -i answers the same question)
    ("abc", True),
    ("usrlibpy", False),
    ("python3/dist-packages/", True),
    ("zzqqxxjj", True),
    ("libpy", True),
    ("gongzuozongjie", False),  # pinyin of 工作总结
    ("hyjy", False),  # pinyin initials of 会议纪要
    ("工作总结", True),
]

CHINESE_FOLDER = "中文资料"
CHINESE_TOPICS = [
    "工作总结", "会议纪要", "项目计划", "财务报表", "学习笔记", "旅行照片", "合同范本", "产品设计",
    "市场调研", "年度预算", "员工手册", "客户名单", "技术文档", "培训资料", "北京分公司", "上海办事处",
    "深圳研发中心", "广州销售部", "成都仓库", "杭州客服",
]
CHINESE_WORDS = [
    "第一季度", "第二季度", "第三季度", "第四季度", "初稿", "定稿", "修订版", "草案", "备份", "最终版",
    "附件", "说明", "汇总", "明细", "统计", "报告", "记录", "清单", "方案", "总结",
]
CHINESE_EXTENSIONS = [".docx", ".xlsx", ".pdf", ".txt", ".pptx", ".jpg"]


def log(message):
    print(message, file=sys.stderr, flush=True)


def timed(command, **kwargs):
    """Runs `command` and returns (seconds, completed process)."""
    start = time.perf_counter()
    done = subprocess.run(command, check=True, **kwargs)
    return time.perf_counter() - start, done


def make_chinese_folder(root):
    """A tree of Chinese names: topics, years and months, then files."""
    count = 0
    for t, topic in enumerate(CHINESE_TOPICS):
        for year in range(2019, 2025):
            folder = root / topic / f"{year}年"
            folder.mkdir(parents=True, exist_ok=True)
            count += 1
            for w, word in enumerate(CHINESE_WORDS):
                for month in (1, 4, 7, 10):
                    ext = CHINESE_EXTENSIONS[(t + w + month) % len(CHINESE_EXTENSIONS)]
                    (folder / f"{topic}-{year}年{month}月{word}{ext}").touch()
                    count += 1
        count += 1
    return count


def make_corpus(corpus, source):
    """Builds the corpus once; a marker file says it is complete."""
    marker = corpus / ".complete"
    if marker.exists():
        return
    log(f"compare: making the corpus under {corpus}")
    shutil.rmtree(corpus, ignore_errors=True)
    corpus.mkdir(parents=True)
    if source.is_dir() and any(source.iterdir()):
        copies = sorted(source.iterdir())
    else:
        copies = [Path("/usr")] * 6
    for i, copy in enumerate(copies, 1):
        # Hard links: the copies cost folders, not file contents.
        subprocess.run(["cp", "-al", str(copy), str(corpus / f"usr{i}")],
                       check=False, stderr=subprocess.DEVNULL)
    make_chinese_folder(corpus / CHINESE_FOLDER)
    marker.touch()


def bench(tool, args, queries, runs):
    command = [tool, *args, "--runs", str(runs)]
    for query, _ in queries:
        command += ["--query", query]
    done = subprocess.run(command, check=True, capture_output=True, text=True)
    return json.loads(done.stdout.strip().splitlines()[-1])


def median_seconds(command, runs, **kwargs):
    times, counts = [], None
    for _ in range(runs):
        seconds, done = timed(command, capture_output=True, **kwargs)
        times.append(seconds)
        counts = done.stdout.count(b"\n")
    return statistics.median(times) * 1000, counts


def fzf_ms(query, path_list, runs):
    with open(path_list, "rb") as paths:
        data = paths.read()
    times, count = [], 0
    for _ in range(runs):
        start = time.perf_counter()
        done = subprocess.run(["fzf", "--filter", query], input=data, capture_output=True)
        times.append(time.perf_counter() - start)
        # fzf exits with 1 when nothing matched.
        if done.returncode not in (0, 1):
            raise RuntimeError(f"fzf failed on {query!r}: {done.stderr.decode()}")
        count = done.stdout.count(b"\n")
    return statistics.median(times) * 1000, count


def plocate_ms(query, database, runs):
    times, count = [], 0
    for _ in range(runs):
        start = time.perf_counter()
        done = subprocess.run(["plocate", "-d", str(database), "-i", query], capture_output=True)
        times.append(time.perf_counter() - start)
        if done.returncode not in (0, 1):
            raise RuntimeError(f"plocate failed on {query!r}: {done.stderr.decode()}")
        count = done.stdout.count(b"\n")
    return statistics.median(times) * 1000, count


def write_big_path_list(relative_paths, target, path):
    """At least `target` lines: copies of the corpus below c0/, c1/, ..."""
    copies = -(-target // len(relative_paths))
    with open(path, "w", encoding="utf-8", errors="surrogateescape") as out:
        for c in range(copies):
            prefix = f"c{c}/"
            out.writelines(prefix + line for line in relative_paths)
    return copies * len(relative_paths)


def row(cells, widths):
    return "  ".join(str(c).rjust(w) if i else str(c).ljust(w) for i, (c, w) in enumerate(zip(cells, widths)))


def main():
    here = Path(__file__).resolve().parent
    default_tool = here.parents[2] / "build" / "bin" / "db-search-bench"
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--work", type=Path, default=Path("/work/cmp"),
                        help="where the corpus, path lists and plocate index go")
    parser.add_argument("--source", type=Path, default=Path("/work/corpus"),
                        help="the six copies of /usr to link from")
    parser.add_argument("--tool", type=Path, default=default_tool)
    parser.add_argument("--runs", type=int, default=10, help="runs per query for db-search-bench")
    parser.add_argument("--peer-runs", type=int, default=3, help="runs per query for fzf and plocate")
    parser.add_argument("--big", type=int, default=10_000_000, help="entries of the path-list database (0: skip)")
    options = parser.parse_args()

    work = options.work
    corpus = work / "corpus"
    work.mkdir(parents=True, exist_ok=True)
    make_corpus(corpus, options.source)

    load_before = os.getloadavg()[0]
    log("compare: find")
    path_list = work / "paths.txt"
    find_times = []
    for _ in range(3):
        with open(path_list, "wb") as out:
            seconds, _ = timed(["find", str(corpus)], stdout=out)
        find_times.append(seconds * 1000)
    find_ms = min(find_times)

    log("compare: fd -u")
    # Debian installs fd-find as `fdfind`; elsewhere it is `fd`.
    fd_tool = shutil.which("fdfind") or shutil.which("fd")
    if fd_tool is None:
        raise SystemExit("compare: fd-find is not installed (scripts/install-deps installs it)")
    fd_times = []
    for _ in range(3):
        seconds, _ = timed([fd_tool, "-u", ".", str(corpus)], stdout=subprocess.DEVNULL)
        fd_times.append(seconds * 1000)
    fd_ms = min(fd_times)

    log("compare: updatedb")
    plocate_db = work / "plocate.db"
    updatedb_s, _ = timed(["updatedb", "-U", str(corpus), "-o", str(plocate_db), "--require-visibility", "no",
                           "--prunepaths", "", "--prunenames", "", "--prunefs", ""])

    log("compare: db-search-bench --root")
    ours = bench(str(options.tool), ["--root", str(corpus)], QUERIES, options.runs)
    ours_seq = bench(str(options.tool), ["--root", str(corpus), "--sequential"], QUERIES, 3)

    log("compare: fzf and plocate")
    rows = []
    for (query, substring), mine, seq in zip(QUERIES, ours["queries"], ours_seq["queries"]):
        fzf, fzf_count = fzf_ms(query, path_list, options.peer_runs)
        loc, loc_count = plocate_ms(query, plocate_db, options.peer_runs)
        rows.append({"query": query, "substring": substring, "ours": mine, "seq": seq,
                     "fzf": fzf, "fzf_count": fzf_count, "plocate": loc, "plocate_count": loc_count})

    big = None
    if options.big:
        log("compare: the path-list database")
        prefix = str(corpus) + "/"
        relative = [line[len(prefix):] for line in
                    path_list.read_text(encoding="utf-8", errors="surrogateescape").splitlines(keepends=True)
                    if line.startswith(prefix)]
        big_list = work / "big-paths.txt"
        write_big_path_list(relative, options.big, big_list)
        big = bench(str(options.tool), ["--paths", str(big_list)], QUERIES, 5)
        big_list.unlink()

    print(f"corpus: {corpus}, {ours['entries']} entries, {ours['threads']} threads; "
          f"load average {load_before:.1f} before, {os.getloadavg()[0]:.1f} after (a shared machine "
          "slows every column)")
    print(f"walk: db-search-bench scan {ours['scan_ms']:.0f} ms, find {find_ms:.0f} ms "
          f"(x{ours['scan_ms'] / find_ms:.2f}), fd -u {fd_ms:.0f} ms (x{ours['scan_ms'] / fd_ms:.2f}), "
          f"updatedb {updatedb_s * 1000:.0f} ms")
    print(f"memory: index {ours['index_bytes'] / ours['entries']:.1f} bytes/entry, "
          f"process RSS {ours['rss_bytes'] / 2**20:.0f} MiB")
    print()
    head = ["query", "ours ms", "min", "seq ms", "hits", "fzf ms", "fzf/ours", "fzf hits",
            "plocate ms", "plocate/ours", "plocate hits"]
    table = []
    for r in rows:
        m = r["ours"]["median_ms"]
        table.append([r["query"] + ("" if r["substring"] else " *"), f"{m:.2f}", f"{r['ours']['min_ms']:.2f}",
                      f"{r['seq']['median_ms']:.1f}", r["ours"]["count"], f"{r['fzf']:.0f}",
                      f"{r['fzf'] / m:.0f}x", r["fzf_count"], f"{r['plocate']:.1f}",
                      f"{r['plocate'] / m:.2f}x", r["plocate_count"]])
    widths = [max(len(str(c)) for c in col) for col in zip(head, *table)]
    print(row(head, widths))
    for cells in table:
        print(row(cells, widths))
    print("(* fuzzy only: plocate -i answers a different, substring question there)")

    medians = [r["ours"]["median_ms"] for r in rows]
    print()
    print("goals:")
    print(f"  scan <= half of find: x{ours['scan_ms'] / find_ms:.2f}; no slower than fd -u: "
          f"x{ours['scan_ms'] / fd_ms:.2f}")
    print(f"  median over the set <= 15 ms: {statistics.median(medians):.2f} ms")
    print(f"  no query above 50 ms: worst median {max(medians):.2f} ms")
    print(f"  >= 50x faster than fzf --filter: least {min(r['fzf'] / r['ours']['median_ms'] for r in rows):.0f}x")
    subs = [r for r in rows if r["substring"]]
    print(f"  no slower than plocate -i on substring-like queries: least "
          f"{min(r['plocate'] / r['ours']['median_ms'] for r in subs):.2f}x")
    if big:
        print()
        print(f"path-list database: {big['entries']} entries, built in {big['scan_ms'] / 1000:.1f} s, "
              f"index {big['index_bytes'] / big['entries']:.1f} bytes/entry, RSS {big['rss_bytes'] / 2**20:.0f} MiB")
        scale = big["entries"] / ours["entries"]
        for (query, _), small, large in zip(QUERIES, ours["queries"], big["queries"]):
            print(f"  {query}: {large['median_ms']:.1f} ms "
                  f"(x{large['median_ms'] / small['median_ms']:.1f} for x{scale:.1f} entries)")


if __name__ == "__main__":
    main()
