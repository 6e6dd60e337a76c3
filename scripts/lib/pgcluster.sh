# A PostgreSQL cluster in a folder of our own, on a loopback port. When we run as root the
# server runs as the postgres user, which must be able to reach the folder.

qv_pg_bindir() {
    local v
    v=$(ls /usr/lib/postgresql 2>/dev/null | sort -V | tail -n1)
    [ -n "$v" ] || { echo "PostgreSQL server is not installed" >&2; return 1; }
    echo "/usr/lib/postgresql/$v/bin"
}

qv_free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()' 2>/dev/null ||
        echo $((20000 + RANDOM % 20000))
}

qv_as_pg() {
    if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

# qv_pg_init DIR PASSWORD: creates the cluster when DIR holds none.
qv_pg_init() {
    local dir=$1 password=$2 bin
    bin=$(qv_pg_bindir) || return 1
    [ -f "$dir/data/PG_VERSION" ] && return 0
    mkdir -p "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
    chmod 700 "$dir"
    local pwfile="$dir/pwfile"
    qv_as_pg sh -c "umask 077; cat > '$pwfile'" <<<"$password"
    qv_as_pg "$bin/initdb" -D "$dir/data" -U postgres --pwfile="$pwfile" --auth-local=trust \
        --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 ||
        { cat "$dir/initdb.log" >&2; rm -f "$pwfile"; return 1; }
    rm -f "$pwfile"
}

# qv_pg_start DIR PORT [fast]: starts the server on 127.0.0.1:PORT, the socket in DIR.
qv_pg_start() {
    local dir=$1 port=$2 fast=${3:-} bin
    bin=$(qv_pg_bindir) || return 1
    local opts="-p $port -k $dir -c listen_addresses=127.0.0.1 -c max_connections=200"
    [ -n "$fast" ] && opts="$opts -c fsync=off -c synchronous_commit=off -c full_page_writes=off"
    qv_as_pg "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -o "$opts" -w -t 60 start >/dev/null ||
        { tail -20 "$dir/server.log" >&2; return 1; }
}

qv_pg_stop() {
    local dir=$1 bin
    bin=$(qv_pg_bindir) || return 0
    [ -f "$dir/data/postmaster.pid" ] || return 0
    qv_as_pg "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
}

# A throwaway cluster for tests and benchmarks: exports QV_TEST_PG* and removes itself on exit.
qv_pg_throwaway() {
    QV_PG_DIR=$(mktemp -d /tmp/qvpg.XXXXXX)
    chmod 755 "$QV_PG_DIR"
    export QV_TEST_PGHOST=127.0.0.1
    export QV_TEST_PGPORT=$(qv_free_port)
    export QV_TEST_PGUSER=postgres
    export QV_TEST_PGPASSWORD="test-$RANDOM-$RANDOM"
    export QV_TEST_PGDIR=$QV_PG_DIR
    trap 'qv_pg_stop "$QV_PG_DIR"; rm -rf "$QV_PG_DIR"' EXIT
    qv_pg_init "$QV_PG_DIR" "$QV_TEST_PGPASSWORD" && qv_pg_start "$QV_PG_DIR" "$QV_TEST_PGPORT" fast
}
