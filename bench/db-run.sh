#!/usr/bin/env bash
# Rows per second of a 1,000,000-row query through the database layer, side by side
# with the engines' own clients reading the same rows to /dev/null: embedded Firebird
# against isql-fb, MariaDB (started on a free loopback port) against mariadb --batch.
#
#   bench/db-run.sh [rows]     (default 1000000)
#
# KV_BUILD_DIR: the build folder (default build); the bench is built there.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"
ROWS="${1:-1000000}"
BUILD="${KV_BUILD_DIR:-build}"
cmake -S . -B "$BUILD" -DKV_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD" -j "${KV_JOBS:-3}" --target kv_db_bench >/dev/null
BENCH="$ROOT/$BUILD/bench/kv_db_bench"
[[ "$BUILD" = /* ]] && BENCH="$BUILD/bench/kv_db_bench"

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
