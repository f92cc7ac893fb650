#!/usr/bin/env bash
# Rows per second of a 1,000,000-row query through the database layer, side by side
# with the engines' own clients reading the same rows to /dev/null: embedded Firebird
# against isql-fb, MariaDB (started on a free loopback port) against mariadb --batch.
# Then the import of a CSV file of as many rows (about 62 MB) into the import buffer,
# alone and with the XLSX export of it, and the import of that workbook, beside what a
# user would pick instead (the export in every format: bench/export-memory.sh): MariaDB's
# LOAD DATA LOCAL INFILE and an isql-fb script of INSERT statements into embedded
# Firebird; each with its time and peak memory (/usr/bin/time), and the ratios.
#
#   bench/db-run.sh [rows]     (default 1000000)
#
# KV_BUILD_DIR: the build folder (default build); the bench is built there.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"
# shellcheck source=bench/lib.sh
. bench/lib.sh
ROWS="${1:-1000000}"
bench_build kv_db_bench kv_import_bench
BENCH="$BENCH_BIN/kv_db_bench"
IMPORT_BENCH="$BENCH_BIN/kv_import_bench"

WORK="$(mktemp -d "${TMPDIR:-/tmp}/karveno-dbbench.XXXXXX")"
cleanup() { "$ROOT/scripts/test-db-servers.sh" stop "$WORK/servers" || true; rm -rf "$WORK"; }
trap cleanup EXIT
export FIREBIRD_LOCK="$WORK/fblock"
mkdir -p "$FIREBIRD_LOCK"
TIME=/usr/bin/time

echo "Firebird: $ROWS Zeilen anlegen"
FDB="$WORK/bench.fdb"
isql-fb -q <<SQL
create database '$FDB' user 'SYSDBA' page_size 8192 default character set UTF8;
create table t (id integer, name varchar(40), betrag numeric(18,4), tag date, ts timestamp);
commit;
set term ^;
execute block as declare i integer = 0; begin
  while (i < $ROWS) do begin
    insert into t values (:i, 'Zeile Nummer ' || :i, :i * 1.25, dateadd(mod(:i, 100000) day to date '1850-01-01'),
                          current_timestamp);
    i = i + 1;
  end
end^
set term ;^
commit;
SQL

SQLTEXT="select id, name, betrag, tag, ts from t"
echo "--- Firebird embedded"
printf "KARVENO-Schicht: "
"$BENCH" firebird "$FDB" SYSDBA "" "$SQLTEXT"
printf "isql-fb:         "
$TIME -f "%e s, max. %M KB" isql-fb -q -user SYSDBA "$FDB" -i <(echo "$SQLTEXT;") >/dev/null

echo "MariaDB: Server starten, $ROWS Zeilen anlegen"
"$ROOT/scripts/test-db-servers.sh" start "$WORK/servers" >/dev/null
# shellcheck disable=SC1091
source <(sed 's/^\([A-Z_]*\)=\(.*\)$/\1='"'"'\2'"'"'/' "$WORK/servers/servers.env")
mariadb --no-defaults -S "$MY_SOCKET" -u root kvtest <<SQL
create table t (id int, name varchar(40), betrag decimal(18,4), tag date, ts datetime);
insert into t select seq, concat('Zeile Nummer ', seq), seq * 1.25, date_add('1850-01-01', interval seq mod 100000 day),
  now() from seq_0_to_$((ROWS - 1));
SQL
echo "--- MariaDB"
CONN="Driver={MariaDB Unicode};Server={127.0.0.1};Port=$MY_PORT;UID={$MY_USER};PWD={${MY_PASSWORD//\}/\}\}}};CharSet=utf8mb4;NO_CACHE=1;"
printf "KARVENO-Schicht: "
"$BENCH" odbc "$CONN" "select id, name, betrag, tag, ts from kvtest.t"
printf "mariadb --batch: "
$TIME -f "%e s, max. %M KB" mariadb --no-defaults -S "$MY_SOCKET" -u root --batch -e "select id, name, betrag, tag, ts from kvtest.t" >/dev/null

echo "--- Import: $ROWS Zeilen CSV"
CSV="$WORK/rows.csv"
bench_import_csv "$CSV" "$ROWS"
echo "Datei: $(($(stat -c %s "$CSV") / 1000000)) MB; Last: $(cut -d' ' -f1-3 /proc/loadavg)"
# Seconds and peak kilobytes of a command, as "S KB" on the last line of FILE.
measure() {
  local out="$1"
  shift
  $TIME -f "%e %M" -o "$out" "$@" >/dev/null
}
mkdir -p "$WORK/kv"
measure "$WORK/kv-import.t" "$IMPORT_BENCH" "$CSV" "$WORK/kv"
measure "$WORK/kv-xlsx.t" "$IMPORT_BENCH" "$CSV" "$WORK/kv" xlsx
# The workbook that export wrote, imported again (its CSV conversion goes beside it).
mkdir -p "$WORK/kv2"
measure "$WORK/kv-xlsx-import.t" "$IMPORT_BENCH" "$WORK/kv/bench.XLSX" "$WORK/kv2"
mariadb --no-defaults -S "$MY_SOCKET" -u root kvtest -e \
  "create table imp (nr varchar(20), name varchar(40), betrag varchar(20), tag varchar(10), lager varchar(20))"
measure "$WORK/load.t" mariadb --no-defaults --local-infile=1 -S "$MY_SOCKET" -u root kvtest -e \
  "load data local infile '$CSV' into table imp character set utf8mb4 fields terminated by ';'"
loaded="$(mariadb --no-defaults -S "$MY_SOCKET" -u root kvtest -N -e "select count(*) from imp")"
IFDB="$WORK/import.fdb"
isql-fb -q <<SQL
create database '$IFDB' user 'SYSDBA' page_size 8192 default character set UTF8;
create table imp (nr varchar(20), name varchar(40), betrag varchar(20), tag varchar(10), lager varchar(20));
commit;
SQL
awk -F';' "BEGIN { print \"set names utf8;\" }
  { printf \"insert into imp values ('%s','%s','%s','%s','%s');\\n\", \$1, \$2, \$3, \$4, \$5 }
  END { print \"commit;\" }" "$CSV" >"$WORK/import.sql"
measure "$WORK/isql.t" isql-fb -q -user SYSDBA "$IFDB" -i "$WORK/import.sql"
inserted="$(echo "select count(*) from imp;" | isql-fb -q -user SYSDBA "$IFDB" | awk 'NF == 1 && $1 ~ /^[0-9]+$/ { print $1 }')"
read -r kv_s kv_kb < <(tail -1 "$WORK/kv-import.t")
read -r kx_s kx_kb < <(tail -1 "$WORK/kv-xlsx.t")
read -r ki_s ki_kb < <(tail -1 "$WORK/kv-xlsx-import.t")
read -r ld_s ld_kb < <(tail -1 "$WORK/load.t")
read -r is_s is_kb < <(tail -1 "$WORK/isql.t")
printf "%-34s %8s %10s\n" "" "Zeit s" "max. MB"
printf "%-34s %8s %10d\n" "KARVENO Import" "$kv_s" $((kv_kb / 1024))
printf "%-34s %8s %10d\n" "KARVENO Import + XLSX-Export" "$kx_s" $((kx_kb / 1024))
printf "%-34s %8s %10d   (%s MB)\n" "KARVENO Import derselben XLSX" "$ki_s" $((ki_kb / 1024)) \
  "$(($(stat -c %s "$WORK/kv/bench.XLSX") / 1000000))"
printf "%-34s %8s %10d   (%s Zeilen, Client; der Server zählt nicht mit)\n" "MariaDB LOAD DATA LOCAL INFILE" "$ld_s" $((ld_kb / 1024)) "$loaded"
printf "%-34s %8s %10d   (%s Zeilen)\n" "isql-fb INSERT-Script (eingebettet)" "$is_s" $((is_kb / 1024)) "$inserted"
awk -v k="$kv_s" -v l="$ld_s" -v i="$is_s" -v kb="$kv_kb" -v xb="$kx_kb" -v ib="$ki_kb" -v size="$(stat -c %s "$CSV")" 'BEGIN {
  printf "Import/LOAD DATA: %.2f (Ziel <= 1,2); Import/isql-fb: %.2f\n", k / l, k / i
  printf "Speicher Import: %.1f x Dateigröße (Ziel <= 3); Import + XLSX: %d MB (Ziel <= 300)\n", kb * 1024 / size, xb / 1024
  printf "Speicher XLSX-Import: %.2f x CSV-Import (Ziel <= 3)\n", ib / kb }'
echo "Last danach: $(cut -d' ' -f1-3 /proc/loadavg)"
