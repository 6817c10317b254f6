# A local anonymous vsftpd for the benchmarks (sourced): serves $root read-only on a free
# loopback port of 127.0.0.1, in active and passive mode. Needs root (vsftpd insists).
#   start_vsftpd <work dir> <served root> [<cert> <key>]   sets vsftpd_port and vsftpd_pid;
#     with a certificate and its key (PEM files), explicit TLS is required on the control
#     and the data connections (vsftpd's other TLS defaults, require_ssl_reuse=YES among them)
#   stop_vsftpd
start_vsftpd() {
    local work=$1 root=$2 cert=${3:-} key=${4:-}
    command -v vsftpd >/dev/null || PATH=$PATH:/usr/sbin
    mkdir -p "$work/empty"
    chmod 755 "$work" "$root"
    vsftpd_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    cat >"$work/vsftpd.conf" <<CONF
listen=YES
listen_ipv6=NO
listen_address=127.0.0.1
listen_port=$vsftpd_port
background=NO
anonymous_enable=YES
no_anon_password=YES
anon_root=$root
local_enable=NO
write_enable=NO
anon_upload_enable=NO
anon_mkdir_write_enable=NO
port_enable=YES
connect_from_port_20=NO
pasv_enable=YES
use_sendfile=YES
secure_chroot_dir=$work/empty
seccomp_sandbox=NO
xferlog_enable=NO
CONF
    if [ -n "$cert" ]; then
        cat >>"$work/vsftpd.conf" <<CONF
ssl_enable=YES
allow_anon_ssl=YES
force_anon_logins_ssl=YES
force_anon_data_ssl=YES
rsa_cert_file=$cert
rsa_private_key_file=$key
CONF
    fi
    vsftpd "$work/vsftpd.conf" &
    vsftpd_pid=$!
    for _ in $(seq 50); do
        (exec 3<>/dev/tcp/127.0.0.1/$vsftpd_port) 2>/dev/null && return 0
        sleep 0.1
    done
    echo "vsftpd did not start" >&2
    return 1
}

stop_vsftpd() {
    if [ -n "${vsftpd_pid:-}" ]; then
        kill "$vsftpd_pid" 2>/dev/null || true
        wait "$vsftpd_pid" 2>/dev/null || true
        vsftpd_pid=
    fi
}
