#!/bin/sh
# Baseline for bench_pipeline: runs the per-track command files listed in $1
# (one path a line, each curl for the cover when there is one, a yt-dlp run and an ffmpeg
# run), $2 at a time (default 3).
#   sh pipeline_baseline.sh <list> [jobs]
# Standalone: /usr/bin/time -v sh pipeline_baseline.sh <list>
set -eu
list=$1
jobs=${2:-3}
xargs -P "$jobs" -n 1 sh < "$list"
