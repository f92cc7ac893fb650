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
  stop_pid_file "$dir/maria/server.pid"
}

# True while the process whose number the file holds lives.
alive() {
  local pid
  pid="$(cat "$1" 2>/dev/null)" && [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null
}

port_answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# The logs of a server that did not come up, into the test's output.
show_logs() {
  local f
  for f in "$@"; do
    [[ -s $f ]] || continue
    echo "--- $f" >&2
    tail -n 40 "$f" >&2
  done
}

# A server comes up within a minute however busy the machine is; one that dies on the way
# (its port taken by another program since free_port chose it) is tried on another port.
readonly tries=3 wait_steps=600

write_firebird_conf() {
  cat > "$1/firebird.conf" <<CONF
RemoteBindAddress = 127.0.0.1
RemoteServicePort = $2
SecurityDatabase = $1/security3.fdb
UdfAccess = None
CONF
}

start_firebird() {
  local root="$dir/fb" lib=/usr/lib/x86_64-linux-gnu/firebird/3.0 port=""
  mkdir -p "$root/lock" "$root/db"
  for item in intl plugins UDF lib firebird.msg; do ln -sfn "$lib/$item" "$root/$item"; done
  cp /etc/firebird/3.0/plugins.conf "$root/plugins.conf"
  cp /var/lib/firebird/3.0/system/security3.fdb "$root/security3.fdb"
  chmod 600 "$root/security3.fdb"
  # The copied security database holds the login, not the system's (another engine may
  # have that one open).
  write_firebird_conf "$root" 0
  # The login of the tests, made through the embedded engine in the copied database.
  FIREBIRD="$root" FIREBIRD_LOCK="$root/lock" isql-fb -q -user SYSDBA "$root/security3.fdb" \
    >"$root/isql.log" 2>&1 <<SQL || { echo "Firebird-Anmeldung nicht angelegt" >&2; show_logs "$root/isql.log"; return 1; }
create or alter user SYSDBA password 'kvtest' using plugin Srp;
commit;
quit;
SQL
  # The guard tells its parent by SIGUSR1 that the server started, before the server
  # listens: the port answering is what counts, and the signal must not end this shell.
  trap ':' USR1
  for _ in $(seq "$tries"); do
    port="$(free_port)"
    write_firebird_conf "$root" "$port"
    FIREBIRD="$root" FIREBIRD_LOCK="$root/lock" setsid /usr/sbin/fbguard -onetime -pidfile "$root/server.pid" \
      </dev/null >"$root/guard.log" 2>&1 &
    echo $! >"$root/guard.pid"
    for _ in $(seq "$wait_steps"); do
      port_answers "$port" && break
      alive "$root/guard.pid" || break
      sleep 0.1
    done
    if port_answers "$port" && alive "$root/guard.pid"; then
      break
    fi
    stop_pid_file "$root/guard.pid"
    stop_pid_file "$root/server.pid"
    port=""
  done
  if [[ -z $port ]]; then
    echo "Firebird-Server startet nicht ($tries Versuche)" >&2
    show_logs "$root/guard.log" "$root/firebird.log"
    return 1
  fi
  {
    echo "FB_PORT=$port"
    echo "FB_SERVER=127.0.0.1/$port"
    echo "FB_DBDIR=$root/db"
    echo "FB_USER=SYSDBA"
    echo "FB_PASSWORD=kvtest"
  } >>"$dir/servers.env.tmp"
}

start_mariadb() {
  local root="$dir/maria" port=""
  mkdir -p "$root"
  mariadb-install-db --no-defaults --user="$(id -un)" --datadir="$root/data" \
    --auth-root-authentication-method=socket --skip-test-db >"$root/install.log" 2>&1 ||
    { echo "MariaDB-Datenordner nicht angelegt" >&2; show_logs "$root/install.log"; return 1; }
  for _ in $(seq "$tries"); do
    port="$(free_port)"
    setsid mariadbd --no-defaults --user="$(id -un)" --datadir="$root/data" --socket="$root/sock" \
      --port="$port" --bind-address=127.0.0.1 --pid-file="$root/mariadbd.pid" \
      --log-error="$root/error.log" --skip-name-resolve --character-set-server=utf8mb4 \
      </dev/null >/dev/null 2>&1 &
    echo $! >"$root/server.pid"
    for _ in $(seq "$wait_steps"); do
      mariadb-admin --no-defaults -S "$root/sock" -u root ping >/dev/null 2>&1 && break
      alive "$root/server.pid" || break
      sleep 0.1
    done
    if alive "$root/server.pid" && port_answers "$port" &&
      mariadb-admin --no-defaults -S "$root/sock" -u root ping >/dev/null 2>&1; then
      break
    fi
    stop_pid_file "$root/server.pid"
    port=""
  done
  if [[ -z $port ]]; then
    echo "MariaDB-Server startet nicht ($tries Versuche)" >&2
    show_logs "$root/error.log"
    return 1
  fi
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
