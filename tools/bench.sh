#!/bin/sh
# Benchmarks: each prints its figures.  None are timed tests.
BUILD=${1:-build}
echo "no benchmarks yet"
