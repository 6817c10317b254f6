#!/usr/bin/env bash
# Makes the certificates the encrypted-session tests and the benchmark use, in DIR:
#   ca.pem / ca.key               a CA ("Marblewing Test CA"), valid for two days
#   address.pem / .key            issued by the CA for 127.0.0.1 (an IP entry)
#   name.pem / .key               issued by the CA for the name localhost (a DNS entry)
#   expired.pem / .key            issued by the CA for 127.0.0.1, valid only on 2020-01-01
#   otherhost.pem / .key          issued by the CA for other.invalid
#   selfsigned.pem / .key         self-signed, for 127.0.0.1
# Each <name>.fingerprint holds its SHA-256 fingerprint as openssl prints it (AB:CD:...).
# Usage: scripts/test-certificates.sh DIR
set -euo pipefail
dir=${1:?usage: $0 DIR}
mkdir -p "$dir"
cd "$dir"

cat >ca.cnf <<'CNF'
[ ca ]
default_ca = test_ca
[ test_ca ]
database = index.txt
new_certs_dir = .
serial = serial
default_md = sha256
policy = any
copy_extensions = copy
unique_subject = no
[ any ]
commonName = supplied
CNF
: >index.txt
echo 01 >serial

quiet() { "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }; }

quiet openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ca.key -out ca.pem -days 2 \
    -subj "/CN=Marblewing Test CA" -addext basicConstraints=critical,CA:TRUE \
    -addext keyUsage=critical,keyCertSign,cRLSign

# issued NAME SUBJECT-ALT-NAME [openssl ca date options...]
issued() {
    local name=$1 san=$2
    shift 2
    quiet openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout "$name.key" -out "$name.csr" \
        -subj "/CN=${san#*:}" -addext "subjectAltName=$san"
    quiet openssl ca -batch -config ca.cnf -cert ca.pem -keyfile ca.key -in "$name.csr" \
        -out "$name.pem" -notext "$@"
    rm -f "$name.csr"
}
issued address IP:127.0.0.1 -days 2
issued name DNS:localhost -days 2
issued expired IP:127.0.0.1 -startdate 20200101000000Z -enddate 20200102000000Z
issued otherhost DNS:other.invalid -days 2
quiet openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout selfsigned.key -out selfsigned.pem \
    -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1

for name in ca address name expired otherhost selfsigned; do
    openssl x509 -noout -fingerprint -sha256 -in "$name.pem" | sed 's/^.*=//' >"$name.fingerprint"
done
chmod 644 ./*.pem ./*.key
