#!/usr/bin/env bash
# Starts and stops the database servers of the data tests on free loopback ports:
# a Firebird server with a root folder of its own and a MariaDB server with its own
# data folder (no system configuration is read). "start DIR" writes DIR/servers.env
# with the addresses and logins the tests read; "stop DIR" ends both and removes DIR.
# Used as the CTest fixture of kv_data_tests; a server that does not come up fails.
set -euo pipefail
cmd="${1:?start|stop}"
dir="${2:?folder}"

free_port() {
  /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

stop_pid_file() {
  local f="$1" pid
  [[ -s "$f" ]] || return 0
  pid="$(cat "$f")"
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null || true
}

stop_all() {
  # The guard first, so that it does not start the server again.
  stop_pid_file "$dir/fb/guard.pid"
  stop_pid_file "$dir/fb/server.pid"
  stop_pid_file "$dir/maria/mariadbd.pid"
}

start_firebird() {
  local root="$dir/fb" lib=/usr/lib/x86_64-linux-gnu/firebird/3.0 port
  port="$(free_port)"
  mkdir -p "$root/lock" "$root/db"
  for item in intl plugins UDF lib firebird.msg; do ln -sfn "$lib/$item" "$root/$item"; done
  cp /etc/firebird/3.0/plugins.conf "$root/plugins.conf"
  cp /var/lib/firebird/3.0/system/security3.fdb "$root/security3.fdb"
  chmod 600 "$root/security3.fdb"
  cat > "$root/firebird.conf" <<CONF
RemoteBindAddress = 127.0.0.1
RemoteServicePort = $port
SecurityDatabase = $root/security3.fdb
UdfAccess = None
CONF
  # The login of the tests, made through the embedded engine in the copied database.
  FIREBIRD="$root" FIREBIRD_LOCK="$root/lock" isql-fb -q -user SYSDBA "$root/security3.fdb" \
    >"$root/isql.log" 2>&1 <<SQL
create or alter user SYSDBA password 'kvtest' using plugin Srp;
commit;
quit;
SQL
  # fbguard tells its parent by SIGUSR1 that the server is up; this shell waits for it.
  local up=0
  trap 'up=1' USR1
  FIREBIRD="$root" FIREBIRD_LOCK="$root/lock" setsid /usr/sbin/fbguard -onetime -pidfile "$root/server.pid" \
    </dev/null >"$root/guard.log" 2>&1 &
  echo $! >"$root/guard.pid"
  for _ in $(seq 100); do
    if [[ $up == 1 ]] || (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break; fi
    sleep 0.1
  done
  trap - USR1
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "Firebird-Server startet nicht" >&2; cat "$root/guard.log" >&2; return 1; }
  {
    echo "FB_PORT=$port"
    echo "FB_SERVER=127.0.0.1/$port"
    echo "FB_DBDIR=$root/db"
    echo "FB_USER=SYSDBA"
    echo "FB_PASSWORD=kvtest"
  } >>"$dir/servers.env.tmp"
}

start_mariadb() {
  local root="$dir/maria" port
  port="$(free_port)"
  mkdir -p "$root"
  mariadb-install-db --no-defaults --user="$(id -un)" --datadir="$root/data" \
    --auth-root-authentication-method=socket --skip-test-db >"$root/install.log" 2>&1
  setsid mariadbd --no-defaults --user="$(id -un)" --datadir="$root/data" --socket="$root/sock" \
    --port="$port" --bind-address=127.0.0.1 --pid-file="$root/mariadbd.pid" \
    --log-error="$root/error.log" --skip-name-resolve --character-set-server=utf8mb4 \
    </dev/null >/dev/null 2>&1 &
  for _ in $(seq 100); do
    mariadb-admin --no-defaults -S "$root/sock" -u root ping >/dev/null 2>&1 && break
    sleep 0.1
  done
  mariadb --no-defaults -S "$root/sock" -u root <<SQL
create user 'kv'@'127.0.0.1' identified by 'kv;pass}word';
grant all on *.* to 'kv'@'127.0.0.1';
create database kvtest character set utf8mb4;
SQL
  {
    echo "MY_PORT=$port"
    echo "MY_SERVER=127.0.0.1:$port"
    echo "MY_SOCKET=$root/sock"
    echo "MY_USER=kv"
    echo "MY_PASSWORD=kv;pass}word"
  } >>"$dir/servers.env.tmp"
}

case "$cmd" in
  start)
    [[ -d "$dir" ]] && stop_all
    rm -rf "$dir"
    mkdir -p "$dir"
    chmod 700 "$dir"
    start_firebird
    start_mariadb
    mv "$dir/servers.env.tmp" "$dir/servers.env"
    ;;
  stop)
    [[ -d "$dir" ]] || exit 0
    stop_all
    rm -rf "$dir"
    ;;
  *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
