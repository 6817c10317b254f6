<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>CapturedRun</name>
    <message>
        <source>Not a valid Handle for STDOUT</source>
        <translation>Kein gültiges Handle für STDOUT</translation>
    </message>
    <message>
        <source>Could not create process</source>
        <translation>Der Prozess konnte nicht erstellt werden</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Displays help on commandline options.</source>
        <translation>Zeigt die Hilfe zu den Befehlszeilenoptionen an.</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation>Weitere Informationen mit „%1 --help“.</translation>
    </message>
    <message>
        <source>Qt&apos;s own options, such as -platform NAME and -style NAME, are accepted as well.</source>
        <translation>Qts eigene Optionen wie -platform NAME und -style NAME werden ebenfalls angenommen.</translation>
    </message>
    <message>
        <source>%1: Unexpected argument &apos;%2&apos;.</source>
        <translation>%1: Unerwartetes Argument „%2“.</translation>
    </message>
</context>
<context>
    <name>DirectoryWalk</name>
    <message>
        <source>user %1</source>
        <translation>Benutzer %1</translation>
    </message>
    <message>
        <source>every user</source>
        <translation>jedem Benutzer</translation>
    </message>
    <message>
        <source>group %1</source>
        <translation>Gruppe %1</translation>
    </message>
    <message>
        <source>The file %1 may be changed by %2; it is not used.</source>
        <translation>Die Datei %1 kann von %2 geändert werden; sie wird nicht verwendet.</translation>
    </message>
    <message>
        <source>The directory %1 may be changed by %2; it is not used.</source>
        <translation>Das Verzeichnis %1 kann von %2 geändert werden; es wird nicht verwendet.</translation>
    </message>
    <message>
        <source>%1 is not a regular file; it is not used.</source>
        <translation>%1 ist keine reguläre Datei; sie wird nicht verwendet.</translation>
    </message>
    <message>
        <source>The symbolic link %1 belongs to user %2; it is not followed.</source>
        <translation>Der symbolische Link %1 gehört Benutzer %2; ihm wird nicht gefolgt.</translation>
    </message>
</context>
<context>
    <name>ErrorBox</name>
    <message>
        <source>An unexpected error occurred.</source>
        <translation>Ein unerwarteter Fehler ist aufgetreten.</translation>
    </message>
</context>
<context>
    <name>FtpDataConnection</name>
    <message>
        <source>Invalid address</source>
        <translation>Ungültige Adresse</translation>
    </message>
</context>
<context>
    <name>FtpEndpoint</name>
    <message>
        <source>Invalid FTP port: %1</source>
        <translation>Ungültiger FTP-Port: %1</translation>
    </message>
    <message>
        <source>DNS lookup: invalid host name.</source>
        <translation>DNS-Abfrage: ungültiger Hostname.</translation>
    </message>
</context>
<context>
    <name>FtpLocalFile</name>
    <message>
        <source>Cannot create %1: not a regular file</source>
        <translation>Fehler beim Anlegen von %1: keine reguläre Datei</translation>
    </message>
    <message>
        <source>Cannot continue %1: not a regular file</source>
        <translation>%1 kann nicht fortgesetzt werden: keine reguläre Datei</translation>
    </message>
    <message>
        <source>Cannot continue %1: it holds %2 bytes, not %3</source>
        <translation>%1 kann nicht fortgesetzt werden: Die Datei enthält %2 Bytes, nicht %3</translation>
    </message>
</context>
<context>
    <name>FtpReplyAssembler</name>
    <message>
        <source>Reply line ends in LF without CR: %1</source>
        <translation>Antwortzeile endet mit LF ohne CR: %1</translation>
    </message>
    <message>
        <source>Reply line longer than %1 bytes.</source>
        <translation>Antwortzeile länger als %1 Bytes.</translation>
    </message>
    <message>
        <source>Replies of more than %1 bytes at once from the server.</source>
        <translation>Antworten von mehr als %1 Bytes auf einmal vom Server.</translation>
    </message>
    <message>
        <source>Invalid reply from the server: %1</source>
        <translation>Ungültige Antwort vom Server: %1</translation>
    </message>
    <message>
        <source>Reply longer than %1 lines.</source>
        <translation>Antwort länger als %1 Zeilen.</translation>
    </message>
    <message>
        <source>More than %1 replies at once from the server.</source>
        <translation>Mehr als %1 Antworten auf einmal vom Server.</translation>
    </message>
</context>
<context>
    <name>FtpSteps</name>
    <message>
        <source>Unexpected reply from the server: %1</source>
        <translation>Unerwartete Antwort vom Server: %1</translation>
    </message>
    <message>
        <source>The server refuses passive mode; using active mode</source>
        <translation>Der Server lehnt den passiven Modus ab; der aktive Modus wird verwendet</translation>
    </message>
    <message>
        <source>Invalid reply from the server: %1</source>
        <translation>Ungültige Antwort vom Server: %1</translation>
    </message>
    <message>
        <source>The server refuses to encrypt the data connections (%1); the session ends before the login.</source>
        <translation>Der Server verweigert die Verschlüsselung der Datenverbindungen (%1); die Sitzung endet vor der Anmeldung.</translation>
    </message>
    <message>
        <source>The server offers no encryption; this session is not encrypted.</source>
        <translation>Der Server bietet keine Verschlüsselung an; diese Sitzung ist nicht verschlüsselt.</translation>
    </message>
    <message>
        <source>The server offers no encryption (AUTH TLS is not among its features), and ftp_tls = require asks for it; the session ends before the login.</source>
        <translation>Der Server bietet keine Verschlüsselung an (AUTH TLS fehlt unter seinen Merkmalen), und ftp_tls = require verlangt sie; die Sitzung endet vor der Anmeldung.</translation>
    </message>
    <message>
        <source>The server refuses encryption (%1); this session is not encrypted.</source>
        <translation>Der Server verweigert die Verschlüsselung (%1); diese Sitzung ist nicht verschlüsselt.</translation>
    </message>
    <message>
        <source>The server refuses AUTH TLS (%1), and ftp_tls = require asks for encryption; the session ends before the login.</source>
        <translation>Der Server verweigert AUTH TLS (%1), und ftp_tls = require verlangt Verschlüsselung; die Sitzung endet vor der Anmeldung.</translation>
    </message>
</context>
<context>
    <name>FtpTlsDataStream</name>
    <message>
        <source>the data connection&apos;s certificate (SHA-256 %1) is not the one the control connection accepted</source>
        <translation>das Zertifikat der Datenverbindung (SHA-256 %1) ist nicht das, welches die Steuerverbindung angenommen hat</translation>
    </message>
    <message>
        <source>TLS handshake failed: %1</source>
        <translation>TLS-Handshake fehlgeschlagen: %1</translation>
    </message>
</context>
<context>
    <name>FtpTlsPolicy</name>
    <message>
        <source>it expired on %1</source>
        <translation>es ist am %1 abgelaufen</translation>
    </message>
    <message>
        <source>it is not valid before %1</source>
        <translation>es ist erst ab %1 gültig</translation>
    </message>
    <message>
        <source>it is for another host (%1), not %2</source>
        <translation>es gilt für einen anderen Host (%1), nicht für %2</translation>
    </message>
    <message>
        <source>it is self-signed</source>
        <translation>es ist selbstsigniert</translation>
    </message>
    <message>
        <source>its issuer is unknown (%1)</source>
        <translation>sein Aussteller ist unbekannt (%1)</translation>
    </message>
    <message>
        <source>The CA file %1 (tls_ca_file) cannot be read: %2.</source>
        <translation>Die CA-Datei %1 (tls_ca_file) kann nicht gelesen werden: %2.</translation>
    </message>
    <message>
        <source>The CA file %1 (tls_ca_file) holds no PEM certificate.</source>
        <translation>Die CA-Datei %1 (tls_ca_file) enthält kein PEM-Zertifikat.</translation>
    </message>
    <message>
        <source>The server&apos;s certificate does not match the pinned fingerprint (tls_fingerprint); the session ends before the login. Its SHA-256 fingerprint is %1: if the server has changed its certificate, add it to tls_fingerprint (or MWUPD_TLS_FINGERPRINT).</source>
        <translation>Das Zertifikat des Servers passt zu keinem festgelegten Fingerabdruck (tls_fingerprint); die Sitzung endet vor der Anmeldung. Sein SHA-256-Fingerabdruck ist %1: Hat der Server sein Zertifikat gewechselt, nehmen Sie ihn in tls_fingerprint (oder MWUPD_TLS_FINGERPRINT) auf.</translation>
    </message>
    <message>
        <source>The server&apos;s certificate is not trusted: %1. The session ends before the login.</source>
        <translation>Dem Zertifikat des Servers wird nicht vertraut: %1. Die Sitzung endet vor der Anmeldung.</translation>
    </message>
    <message>
        <source>The server&apos;s certificate is not trusted: %1. The session ends before the login. Its SHA-256 fingerprint is %2; to trust this certificate, set tls_fingerprint = %2 (or MWUPD_TLS_FINGERPRINT), or name its CA&apos;s PEM file in tls_ca_file.</source>
        <translation>Dem Zertifikat des Servers wird nicht vertraut: %1. Die Sitzung endet vor der Anmeldung. Sein SHA-256-Fingerabdruck ist %2; um diesem Zertifikat zu vertrauen, setzen Sie tls_fingerprint = %2 (oder MWUPD_TLS_FINGERPRINT) oder nennen Sie die PEM-Datei seiner CA in tls_ca_file.</translation>
    </message>
    <message>
        <source>Encrypted with %1 (%2); the certificate of %3 matches the pinned fingerprint %4.</source>
        <translation>Verschlüsselt mit %1 (%2); das Zertifikat von %3 passt zum festgelegten Fingerabdruck %4.</translation>
    </message>
    <message>
        <source>Encrypted with %1 (%2); the certificate of %3 is verified by its issuer %4.</source>
        <translation>Verschlüsselt mit %1 (%2); das Zertifikat von %3 ist von seinem Aussteller %4 bestätigt.</translation>
    </message>
</context>
<context>
    <name>HostWindow</name>
    <message>
        <source>Marblewing host</source>
        <translation>Marblewing-Host</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Update...</source>
        <translation>&amp;Aktualisieren...</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
</context>
<context>
    <name>ListingParser</name>
    <message>
        <source>The listing file &quot;%1&quot; is larger than %2 bytes.</source>
        <translation>Die Listendatei „%1“ ist größer als %2 Bytes.</translation>
    </message>
    <message>
        <source>Line %1 of the listing holds a NUL byte; the listing is not used.</source>
        <translation>Zeile %1 der Liste enthält ein NUL-Byte; die Liste wird nicht verwendet.</translation>
    </message>
    <message>
        <source>Line %1 of the listing is not a listing line: &quot;%2&quot;. The listing is not used.</source>
        <translation>Zeile %1 der Liste ist keine Listenzeile: „%2“. Die Liste wird nicht verwendet.</translation>
    </message>
    <message>
        <source>The site lists no update (no file ending in .exe).</source>
        <translation>Die Site bietet kein Update an (keine Datei mit der Endung .exe).</translation>
    </message>
</context>
<context>
    <name>LocalFiles</name>
    <message>
        <source>%1 is larger than %2 bytes.</source>
        <translation>%1 ist größer als %2 Bytes.</translation>
    </message>
    <message>
        <source>Deleting %1...</source>
        <translation>%1 wird gelöscht...</translation>
    </message>
</context>
<context>
    <name>MWUPDEXE</name>
    <message>
        <source>Downloads, verifies and starts a Marblewing update from an FTP site.</source>
        <translation>Lädt ein Marblewing-Update von einer FTP-Site herunter, prüft es und startet es.</translation>
    </message>
    <message>
        <source>Settings are read from these files, each overriding the ones before it:</source>
        <translation>Die Einstellungen kommen aus diesen Dateien, jede überschreibt die vorigen:</translation>
    </message>
    <message>
        <source>and from these environment variables, which override the files:</source>
        <translation>und aus diesen Umgebungsvariablen, die die Dateien überschreiben:</translation>
    </message>
    <message>
        <source>--settings shows the settings in effect and where each came from.</source>
        <translation>--settings zeigt die geltenden Einstellungen und woher jede kommt.</translation>
    </message>
    <message>
        <source>Each run&apos;s session log is kept in %1.</source>
        <translation>Das Protokoll jedes Laufs bleibt in %1.</translation>
    </message>
    <message>
        <source>The manual: man MWUPDEXE</source>
        <translation>Das Handbuch: man MWUPDEXE</translation>
    </message>
    <message>
        <source>Prints the settings in effect, where each came from, and their problems; exits with 1 when there are problems.</source>
        <translation>Gibt die geltenden Einstellungen aus, woher jede kommt, und ihre Probleme; endet mit 1, wenn es Probleme gibt.</translation>
    </message>
</context>
<context>
    <name>PrivateFiles</name>
    <message>
        <source>The directory %1 is a symbolic link; it is not used.</source>
        <translation>Das Verzeichnis %1 ist ein symbolischer Link; es wird nicht verwendet.</translation>
    </message>
    <message>
        <source>%1 is not a directory; it is not used.</source>
        <translation>%1 ist kein Verzeichnis; es wird nicht verwendet.</translation>
    </message>
    <message>
        <source>The directory %1 belongs to another user; it is not used.</source>
        <translation>Das Verzeichnis %1 gehört einem anderen Benutzer; es wird nicht verwendet.</translation>
    </message>
    <message>
        <source>The directory %1 may be written by other users; it is not used.</source>
        <translation>Das Verzeichnis %1 darf von anderen Benutzern beschrieben werden; es wird nicht verwendet.</translation>
    </message>
</context>
<context>
    <name>RetryBudget</name>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>Connection lost after %1 of %2 bytes</source>
        <translation>Verbindung nach %1 von %2 Bytes verloren</translation>
    </message>
    <message>
        <source>Connection lost after %1 bytes</source>
        <translation>Verbindung nach %1 Bytes verloren</translation>
    </message>
    <message>
        <source>The connection to the server failed; trying again in %1 (try %2, budget %3 left)...</source>
        <translation>Die Verbindung zum Server ist fehlgeschlagen; neuer Versuch in %1 (Versuch %2, noch %3 Zeitbudget)...</translation>
    </message>
    <message>
        <source>The listing transfer was cut; trying again in %1 (try %2, budget %3 left)...</source>
        <translation>Die Übertragung der Liste wurde abgebrochen; neuer Versuch in %1 (Versuch %2, noch %3 Zeitbudget)...</translation>
    </message>
    <message>
        <source>%1; resuming in %2 (try %3, budget %4 left)...</source>
        <translation>%1; Fortsetzung in %2 (Versuch %3, noch %4 Zeitbudget)...</translation>
    </message>
    <message>
        <source>The update transfer was cut before its first byte; trying again in %1 (try %2, budget %3 left)...</source>
        <translation>Die Übertragung des Updates wurde vor dem ersten Byte abgebrochen; neuer Versuch in %1 (Versuch %2, noch %3 Zeitbudget)...</translation>
    </message>
    <message>
        <source>The signature transfer was cut; trying again in %1 (try %2, budget %3 left)...</source>
        <translation>Die Übertragung der Signatur wurde abgebrochen; neuer Versuch in %1 (Versuch %2, noch %3 Zeitbudget)...</translation>
    </message>
    <message>
        <source>No connection to the server within the retry budget (%1 without a byte); no more tries.</source>
        <translation>Keine Verbindung zum Server innerhalb des Zeitbudgets (%1 ohne ein Byte); keine weiteren Versuche.</translation>
    </message>
    <message>
        <source>The listing was not received within the retry budget (%1 without a byte); no more tries.</source>
        <translation>Die Liste kam nicht innerhalb des Zeitbudgets an (%1 ohne ein Byte); keine weiteren Versuche.</translation>
    </message>
    <message>
        <source>%1; no more tries: %2 without a byte spent the retry budget.</source>
        <translation>%1; keine weiteren Versuche: %2 ohne ein Byte haben das Zeitbudget aufgebraucht.</translation>
    </message>
    <message>
        <source>The update transfer did not start within the retry budget (%1 without a byte); no more tries.</source>
        <translation>Die Übertragung des Updates begann nicht innerhalb des Zeitbudgets (%1 ohne ein Byte); keine weiteren Versuche.</translation>
    </message>
    <message>
        <source>The signature was not received within the retry budget (%1 without a byte); no more tries.</source>
        <translation>Die Signatur kam nicht innerhalb des Zeitbudgets an (%1 ohne ein Byte); keine weiteren Versuche.</translation>
    </message>
</context>
<context>
    <name>SessionLog</name>
    <message>
        <source>Session log</source>
        <translation>Sitzungsprotokoll</translation>
    </message>
    <message>
        <source>The FTP session&apos;s messages, the latest last</source>
        <translation>Die Meldungen der FTP-Sitzung, die neueste zuletzt</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>the value contains a line break.</source>
        <translation>der Wert enthält einen Zeilenumbruch.</translation>
    </message>
    <message>
        <source>the value contains a control character.</source>
        <translation>der Wert enthält ein Steuerzeichen.</translation>
    </message>
    <message>
        <source>a double quote stands inside a value that is not quoted (quote the whole value and write \&quot; for the quote).</source>
        <translation>ein doppeltes Anführungszeichen steht in einem Wert ohne Anführungszeichen (setzen Sie den ganzen Wert in Anführungszeichen und schreiben Sie \&quot; für das Zeichen).</translation>
    </message>
    <message>
        <source>something follows the value&apos;s closing quote.</source>
        <translation>nach dem schließenden Anführungszeichen des Werts folgt noch etwas.</translation>
    </message>
    <message>
        <source>a quoted value knows only the escapes \&quot; and \\.</source>
        <translation>ein Wert in Anführungszeichen kennt nur die Escapes \&quot; und \\.</translation>
    </message>
    <message>
        <source>the value&apos;s double quote is not closed.</source>
        <translation>das doppelte Anführungszeichen des Werts wird nicht geschlossen.</translation>
    </message>
    <message>
        <source>%1, line %2</source>
        <translation>%1, Zeile %2</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; %3</source>
        <translation>%1: „%2“ %3</translation>
    </message>
    <message>
        <source>holds a control character.</source>
        <translation>enthält ein Steuerzeichen.</translation>
    </message>
    <message>
        <source>is not a section this program reads (only [General]).</source>
        <translation>ist kein Abschnitt, den dieses Programm liest (nur [General]).</translation>
    </message>
    <message>
        <source>is not key = value, a comment or [General].</source>
        <translation>ist weder Schlüssel = Wert noch ein Kommentar oder [General].</translation>
    </message>
    <message>
        <source>names no key.</source>
        <translation>nennt keinen Schlüssel.</translation>
    </message>
    <message>
        <source>%1, key %2</source>
        <translation>%1, Schlüssel %2</translation>
    </message>
    <message>
        <source>%1: not a setting of this program (%2).</source>
        <translation>%1: keine Einstellung dieses Programms (%2).</translation>
    </message>
    <message>
        <source>Settings file %1 is larger than %2 bytes: it is not a settings file.</source>
        <translation>Die Einstellungsdatei %1 ist größer als %2 Bytes: Sie ist keine Einstellungsdatei.</translation>
    </message>
    <message>
        <source>Settings file %1 cannot be read: %2.</source>
        <translation>Die Einstellungsdatei %1 kann nicht gelesen werden: %2.</translation>
    </message>
    <message>
        <source>Settings file %1</source>
        <translation>Einstellungsdatei %1</translation>
    </message>
    <message>
        <source>Environment variable %1</source>
        <translation>Umgebungsvariable %1</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(keine)</translation>
    </message>
    <message>
        <source>Settings file %1, key trusted_keys: no trusted key is set, so no update can be verified. Set it (or MWUPD_TRUSTED_KEY) to the publisher&apos;s minisign public key, the second line of their .pub file.</source>
        <translation>Einstellungsdatei %1, Schlüssel trusted_keys: Es ist kein vertrauenswürdiger Schlüssel gesetzt, daher kann kein Update geprüft werden. Setzen Sie ihn (oder MWUPD_TRUSTED_KEY) auf den öffentlichen minisign-Schlüssel des Herausgebers, die zweite Zeile seiner .pub-Datei.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a minisign public key (the base64 line of a minisign .pub file).</source>
        <translation>„%1“ ist kein öffentlicher minisign-Schlüssel (die Base64-Zeile einer minisign-.pub-Datei).</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not an FTP mode (passive or active).</source>
        <translation>„%1“ ist kein FTP-Modus (passive oder active).</translation>
    </message>
    <message>
        <source>Settings file %1 is not read: %2</source>
        <translation>Die Einstellungsdatei %1 wird nicht gelesen: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a size in bytes (a whole number above 0).</source>
        <translation>„%1“ ist keine Größe in Bytes (eine ganze Zahl über 0).</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not an encryption mode (auto, require or off).</source>
        <translation>„%1“ ist kein Verschlüsselungsmodus (auto, require oder off).</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a SHA-256 fingerprint (64 hex digits, in pairs with or without colons, as openssl x509 -noout -fingerprint -sha256 prints it).</source>
        <translation>„%1“ ist kein SHA-256-Fingerabdruck (64 Hexadezimalziffern, paarweise mit oder ohne Doppelpunkte, wie openssl x509 -noout -fingerprint -sha256 ihn ausgibt).</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not an absolute path of a PEM file.</source>
        <translation>„%1“ ist kein absoluter Pfad einer PEM-Datei.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number of seconds from 0 to 86400.</source>
        <translation>„%1“ ist keine Zahl von Sekunden zwischen 0 und 86400.</translation>
    </message>
</context>
<context>
    <name>SettingsReport</name>
    <message>
        <source>key id %1</source>
        <translation>Schlüssel-ID %1</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(keine)</translation>
    </message>
    <message>
        <source>Settings files, each overriding the ones before it:</source>
        <translation>Einstellungsdateien, jede überschreibt die vorigen:</translation>
    </message>
    <message>
        <source>(not there)</source>
        <translation>(nicht vorhanden)</translation>
    </message>
    <message>
        <source>Environment variables override the files: %1.</source>
        <translation>Umgebungsvariablen überschreiben die Dateien: %1.</translation>
    </message>
    <message>
        <source>Settings in effect:</source>
        <translation>Geltende Einstellungen:</translation>
    </message>
    <message>
        <source>built in</source>
        <translation>eingebaut</translation>
    </message>
    <message>
        <source>No problems.</source>
        <translation>Keine Probleme.</translation>
    </message>
    <message>
        <source>Problems (nothing is fetched until they are mended):</source>
        <translation>Probleme (nichts wird geholt, bis sie behoben sind):</translation>
    </message>
    <message>
        <source>(the system&apos;s)</source>
        <translation>(die des Systems)</translation>
    </message>
</context>
<context>
    <name>SiteSetting</name>
    <message>
        <source>a blank</source>
        <translation>ein Leerzeichen</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a site: %2</source>
        <translation>„%1“ ist keine Site: %2</translation>
    </message>
    <message>
        <source>it names no host.</source>
        <translation>es nennt keinen Host.</translation>
    </message>
    <message>
        <source>an IPv6 address stands in brackets, as in [%1].</source>
        <translation>eine IPv6-Adresse steht in eckigen Klammern, wie in [%1].</translation>
    </message>
    <message>
        <source>the bracket after the IPv6 address is missing.</source>
        <translation>die Klammer nach der IPv6-Adresse fehlt.</translation>
    </message>
    <message>
        <source>only :port may follow the bracketed address.</source>
        <translation>nach der Adresse in Klammern darf nur :Port stehen.</translation>
    </message>
    <message>
        <source>%1 in brackets is not an IPv6 address.</source>
        <translation>%1 in den Klammern ist keine IPv6-Adresse.</translation>
    </message>
    <message>
        <source>the host &quot;%1&quot; holds %2, which no host name has (letters, digits, &apos;-&apos; and &apos;.&apos; only).</source>
        <translation>der Host „%1“ enthält %2, was kein Hostname enthält (nur Buchstaben, Ziffern, &apos;-&apos; und &apos;.&apos;).</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is neither a host name nor an IPv4 address.</source>
        <translation>„%1“ ist weder ein Hostname noch eine IPv4-Adresse.</translation>
    </message>
    <message>
        <source>no port follows the colon.</source>
        <translation>nach dem Doppelpunkt folgt kein Port.</translation>
    </message>
    <message>
        <source>the port &quot;%1&quot; is not a number from 1 to 65535.</source>
        <translation>der Port „%1“ ist keine Zahl von 1 bis 65535.</translation>
    </message>
    <message>
        <source>it names the scheme %1://, and a site is reached by ftp:// only.</source>
        <translation>es nennt das Schema %1://, eine Site wird aber nur über ftp:// erreicht.</translation>
    </message>
    <message>
        <source>its directory is longer than %1 characters.</source>
        <translation>sein Verzeichnis ist länger als %1 Zeichen.</translation>
    </message>
</context>
<context>
    <name>SysResult</name>
    <message>
        <source>Cannot delete</source>
        <translation>Fehler beim Löschen von</translation>
    </message>
    <message>
        <source>Cannot create the directory</source>
        <translation>Fehler beim Anlegen des Verzeichnisses</translation>
    </message>
    <message>
        <source>Cannot make executable</source>
        <translation>Fehler beim Ausführbarmachen von</translation>
    </message>
    <message>
        <source>Cannot open</source>
        <translation>Fehler beim Öffnen von</translation>
    </message>
    <message>
        <source>Cannot read</source>
        <translation>Fehler beim Lesen von</translation>
    </message>
    <message>
        <source>Cannot create</source>
        <translation>Fehler beim Anlegen von</translation>
    </message>
    <message>
        <source>Cannot write</source>
        <translation>Fehler beim Schreiben von</translation>
    </message>
    <message>
        <source>Unknown error %1</source>
        <translation>Unbekannter Fehler %1</translation>
    </message>
    <message>
        <source>Cannot replace</source>
        <translation>Fehler beim Ersetzen von</translation>
    </message>
    <message>
        <source>Cannot open the directory</source>
        <translation>Fehler beim Öffnen des Verzeichnisses</translation>
    </message>
    <message>
        <source>Cannot examine the directory</source>
        <translation>Fehler beim Prüfen des Verzeichnisses</translation>
    </message>
    <message>
        <source>Cannot examine</source>
        <translation>Fehler beim Prüfen von</translation>
    </message>
    <message>
        <source>Cannot open the verified update</source>
        <translation>Fehler beim Öffnen des geprüften Updates</translation>
    </message>
    <message>
        <source>Cannot start</source>
        <translation>Fehler beim Starten von</translation>
    </message>
    <message>
        <source>Cannot continue</source>
        <translation>Fehler beim Fortsetzen von</translation>
    </message>
</context>
<context>
    <name>TFtpClient</name>
    <message>
        <source>host name</source>
        <translation>Hostname</translation>
    </message>
    <message>
        <source>directory</source>
        <translation>Verzeichnis</translation>
    </message>
    <message>
        <source>file name</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>user name</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Invalid FTP %1: it holds a line break or NUL.</source>
        <translation>Ungültiger FTP-Wert (%1): Er enthält einen Zeilenumbruch oder ein NUL.</translation>
    </message>
    <message>
        <source>Invalid local file name: it holds a NUL.</source>
        <translation>Ungültiger lokaler Dateiname: Er enthält ein NUL.</translation>
    </message>
    <message>
        <source>DNS lookup: invalid host name.</source>
        <translation>DNS-Abfrage: ungültiger Hostname.</translation>
    </message>
    <message>
        <source>Unexpected reply from the server: %1</source>
        <translation>Unerwartete Antwort vom Server: %1</translation>
    </message>
    <message>
        <source>DNS lookup: %1</source>
        <translation>DNS-Abfrage: %1</translation>
    </message>
    <message>
        <source>Connection closed inside a reply.</source>
        <translation>Verbindung mitten in einer Antwort geschlossen.</translation>
    </message>
    <message>
        <source>Connection closed by the server.</source>
        <translation>Verbindung vom Server geschlossen.</translation>
    </message>
    <message>
        <source>Ignoring the address %1 of the PASV reply; using %2</source>
        <translation>Die Adresse %1 der PASV-Antwort wird übergangen; %2 wird verwendet</translation>
    </message>
    <message>
        <source>Cannot open a data port: %1</source>
        <translation>Es kann kein Datenport geöffnet werden: %1</translation>
    </message>
    <message>
        <source>Refused data connection from %1</source>
        <translation>Datenverbindung von %1 abgewiesen</translation>
    </message>
    <message>
        <source>Cannot open the data connection: the server&apos;s data port %1 cannot be reached (passive mode): %2</source>
        <translation>Die Datenverbindung kann nicht geöffnet werden: Der Datenport %1 des Servers ist nicht erreichbar (passiver Modus): %2</translation>
    </message>
    <message>
        <source>Data connection: %1</source>
        <translation>Datenverbindung: %1</translation>
    </message>
    <message>
        <source>The listing is larger than %1 bytes.</source>
        <translation>Die Liste ist größer als %1 Bytes.</translation>
    </message>
    <message>
        <source>The server sent more than %1 bytes.</source>
        <translation>Der Server hat mehr als %1 Bytes gesendet.</translation>
    </message>
    <message>
        <source>Abort requested</source>
        <translation>Abbruch angefordert</translation>
    </message>
    <message>
        <source>Timeout: the server&apos;s data port %1 cannot be reached (passive mode); no answer for %2 seconds.</source>
        <translation>Zeitüberschreitung: Der Datenport %1 des Servers ist nicht erreichbar (passiver Modus); seit %2 Sekunden keine Antwort.</translation>
    </message>
    <message>
        <source>Timeout: the server did not open the data connection for %1 seconds.</source>
        <translation>Zeitüberschreitung: Der Server hat die Datenverbindung %1 Sekunden lang nicht geöffnet.</translation>
    </message>
    <message>
        <source>Timeout: no response from the server for %1 seconds.</source>
        <translation>Zeitüberschreitung: seit %1 Sekunden keine Antwort vom Server.</translation>
    </message>
    <message>
        <source>%1 In active mode the server connects back to this computer, and a firewall or NAT may block that.</source>
        <translation>%1 Im aktiven Modus verbindet sich der Server zurück zu diesem Computer, und eine Firewall oder NAT kann das verhindern.</translation>
    </message>
    <message>
        <source>%1 In active mode the server connects back to this computer, and a firewall or NAT may block that; passive mode may work.</source>
        <translation>%1 Im aktiven Modus verbindet sich der Server zurück zu diesem Computer, und eine Firewall oder NAT kann das verhindern; der passive Modus funktioniert vielleicht.</translation>
    </message>
    <message>
        <source>TLS handshake failed: %1</source>
        <translation>TLS-Handshake fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Unexpected bytes from the server after its reply to AUTH TLS; the session ends before the login.</source>
        <translation>Unerwartete Bytes vom Server nach seiner Antwort auf AUTH TLS; die Sitzung endet vor der Anmeldung.</translation>
    </message>
    <message>
        <source>TLS handshake with %1...</source>
        <translation>TLS-Handshake mit %1...</translation>
    </message>
</context>
<context>
    <name>TUPDeditDlg</name>
    <message>
        <source>Update Sites</source>
        <translation>Update-Sites</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Update sites</source>
        <translation>Update-Sites</translation>
    </message>
    <message>
        <source>One site a line: the host name, then its directory</source>
        <translation>Eine Site pro Zeile: der Hostname, dann sein Verzeichnis</translation>
    </message>
    <message>
        <source>One site a line: host[:port]/directory</source>
        <translation>Eine Site je Zeile: Host[:Port]/Verzeichnis</translation>
    </message>
</context>
<context>
    <name>TUPDftpDlg</name>
    <message>
        <source>Bytes received</source>
        <translation>Empfangene Bytes</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Download progress</source>
        <translation>Download-Fortschritt</translation>
    </message>
    <message>
        <source>%1 bytes </source>
        <translation>%1 Bytes </translation>
    </message>
    <message>
        <source>User cancelled operation...</source>
        <translation>Vorgang vom Benutzer abgebrochen...</translation>
    </message>
    <message>
        <source>Cannot save the update in the directory &quot;%1&quot;: updates are saved in %2 only.</source>
        <translation>Das Update kann nicht im Verzeichnis „%1“ gespeichert werden: Updates werden nur in %2 gespeichert.</translation>
    </message>
    <message>
        <source>Cannot create the directory &quot;%1&quot;: updates are saved in %2 only.</source>
        <translation>Das Verzeichnis „%1“ kann nicht angelegt werden: Updates werden nur in %2 gespeichert.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>TransferProgress</name>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 min %2 s</source>
        <translation>%1 min %2 s</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%1 h %2 min</translation>
    </message>
    <message>
        <source>%1/s</source>
        <translation>%1/s</translation>
    </message>
    <message>
        <source>%1, %2 left</source>
        <translation>%1, noch %2</translation>
    </message>
    <message>
        <source>Received %1 in %2</source>
        <translation>%1 in %2 empfangen</translation>
    </message>
    <message>
        <source>Received %1 in %2 (%3/s)</source>
        <translation>%1 in %2 empfangen (%3/s)</translation>
    </message>
    <message>
        <source>stalled</source>
        <translation>stockt</translation>
    </message>
    <message>
        <source>waiting to try again (%1 s)</source>
        <translation>warte auf neuen Versuch (%1 s)</translation>
    </message>
</context>
<context>
    <name>UpdatePaths</name>
    <message>
        <source>Refused to download &quot;%1&quot;: not a plain file name.</source>
        <translation>Herunterladen von „%1“ abgelehnt: kein einfacher Dateiname.</translation>
    </message>
    <message>
        <source>Saving to %1</source>
        <translation>Speichern in %1</translation>
    </message>
    <message>
        <source>Cannot save the listing: %1</source>
        <translation>Die Liste kann nicht gespeichert werden: %1</translation>
    </message>
</context>
<context>
    <name>UpdateRoad</name>
    <message>
        <source>Error = %1 (%2)</source>
        <translation>Fehler = %1 (%2)</translation>
    </message>
    <message>
        <source>The server sent more than the listed %1 bytes.</source>
        <translation>Der Server hat mehr als die angegebenen %1 Bytes gesendet.</translation>
    </message>
    <message>
        <source>The download cannot be resumed.</source>
        <translation>Der Download kann nicht fortgesetzt werden.</translation>
    </message>
    <message>
        <source>Incomplete download: %1 of %2 bytes.</source>
        <translation>Unvollständiger Download: %1 von %2 Bytes.</translation>
    </message>
    <message>
        <source>%1 does not hold the bytes received.</source>
        <translation>%1 enthält nicht die empfangenen Bytes.</translation>
    </message>
    <message>
        <source>The signature %1 is larger than %2 bytes: it is not a signature file. The update was deleted and is not started.</source>
        <translation>Die Signatur %1 ist größer als %2 Bytes: Sie ist keine Signaturdatei. Das Update wurde gelöscht und wird nicht gestartet.</translation>
    </message>
    <message>
        <source>The verified update cannot be made executable. The update was deleted and is not started.</source>
        <translation>Das geprüfte Update kann nicht ausführbar gemacht werden. Das Update wurde gelöscht und wird nicht gestartet.</translation>
    </message>
    <message>
        <source>%1 The update was deleted and is not started.</source>
        <translation>%1 Das Update wurde gelöscht und wird nicht gestartet.</translation>
    </message>
    <message>
        <source>Refused to download &quot;%1...&quot;: name too long (%2 bytes; the file system allows %3).</source>
        <translation>Herunterladen von „%1...“ abgelehnt: Name zu lang (%2 Bytes; das Dateisystem erlaubt %3).</translation>
    </message>
    <message>
        <source>Refused to download &quot;%1&quot;: the listing gives %2 bytes, more than the %3 bytes of max_update_size (MWUPD_MAX_UPDATE_SIZE).</source>
        <translation>Herunterladen von „%1“ abgelehnt: Die Liste nennt %2 Bytes, mehr als die %3 Bytes von max_update_size (MWUPD_MAX_UPDATE_SIZE).</translation>
    </message>
    <message>
        <source>The update is larger than %1 bytes, the bound set by max_update_size (MWUPD_MAX_UPDATE_SIZE) for an update whose listing gives no size.</source>
        <translation>Das Update ist größer als %1 Bytes, die Grenze, die max_update_size (MWUPD_MAX_UPDATE_SIZE) für ein Update ohne Größenangabe in der Liste setzt.</translation>
    </message>
</context>
<context>
    <name>UpdateSession</name>
    <message>
        <source>Connecting...</source>
        <translation>Verbindung wird aufgebaut...</translation>
    </message>
    <message>
        <source>Cannot write</source>
        <translation>Fehler beim Schreiben von</translation>
    </message>
</context>
<context>
    <name>UpdateSignature</name>
    <message>
        <source>Signature check failed: the crypto library did not start.</source>
        <translation>Signaturprüfung fehlgeschlagen: Die Kryptobibliothek ist nicht gestartet.</translation>
    </message>
    <message>
        <source>Signature check failed: no trusted update key is configured (trusted_keys, MWUPD_TRUSTED_KEY).</source>
        <translation>Signaturprüfung fehlgeschlagen: Es ist kein vertrauenswürdiger Update-Schlüssel eingestellt (trusted_keys, MWUPD_TRUSTED_KEY).</translation>
    </message>
    <message>
        <source>Signature check failed: a trusted update key is not a valid minisign public key.</source>
        <translation>Signaturprüfung fehlgeschlagen: Ein vertrauenswürdiger Update-Schlüssel ist kein gültiger öffentlicher minisign-Schlüssel.</translation>
    </message>
    <message>
        <source>Signature check failed: the signature file is malformed.</source>
        <translation>Signaturprüfung fehlgeschlagen: Die Signaturdatei ist fehlerhaft.</translation>
    </message>
    <message>
        <source>Signature check failed: the update is signed by another key.</source>
        <translation>Signaturprüfung fehlgeschlagen: Das Update ist mit einem anderen Schlüssel signiert.</translation>
    </message>
    <message>
        <source>Signature check failed: only prehashed (ED) signatures are accepted.</source>
        <translation>Signaturprüfung fehlgeschlagen: Nur vorab gehashte (ED-)Signaturen werden angenommen.</translation>
    </message>
    <message>
        <source>Signature check failed: the update cannot be read.</source>
        <translation>Signaturprüfung fehlgeschlagen: Das Update kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>Signature check failed: the update does not match its signature.</source>
        <translation>Signaturprüfung fehlgeschlagen: Das Update passt nicht zu seiner Signatur.</translation>
    </message>
    <message>
        <source>Signature check failed: the signature&apos;s trusted comment is not authentic.</source>
        <translation>Signaturprüfung fehlgeschlagen: Der vertrauenswürdige Kommentar der Signatur ist nicht echt.</translation>
    </message>
    <message>
        <source>Signature check failed: the signature was made for another file.</source>
        <translation>Signaturprüfung fehlgeschlagen: Die Signatur wurde für eine andere Datei erstellt.</translation>
    </message>
    <message>
        <source>Signature check failed: the signature file cannot be read.</source>
        <translation>Signaturprüfung fehlgeschlagen: Die Signaturdatei kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>No signature (%1) for the update on the site: it was deleted and is not started.</source>
        <translation>Keine Signatur (%1) für das Update auf der Site: Es wurde gelöscht und wird nicht gestartet.</translation>
    </message>
</context>
<context>
    <name>VerifiedUpdate</name>
    <message>
        <source>No verified update to start.</source>
        <translation>Kein geprüftes Update zum Starten.</translation>
    </message>
    <message>
        <source>The verified update %1 was replaced by a symbolic link.</source>
        <translation>Das geprüfte Update %1 wurde durch einen symbolischen Link ersetzt.</translation>
    </message>
    <message>
        <source>The update %1 is not the file that was verified: it was changed or replaced after the check.</source>
        <translation>Das Update %1 ist nicht die geprüfte Datei: Es wurde nach der Prüfung geändert oder ersetzt.</translation>
    </message>
    <message>
        <source>%1 It is not started.</source>
        <translation>%1 Es wird nicht gestartet.</translation>
    </message>
    <message>
        <source>%1. It is not started.</source>
        <translation>%1. Es wird nicht gestartet.</translation>
    </message>
</context>
<context>
    <name>XdgRegistry</name>
    <message>
        <source>Failed to set data for &apos;%1&apos;</source>
        <translation>Die Daten für „%1“ konnten nicht gesetzt werden</translation>
    </message>
    <message>
        <source>The name or the command holds a control character or bytes that are not UTF-8.</source>
        <translation>Der Name oder der Befehl enthält ein Steuerzeichen oder Bytes, die kein UTF-8 sind.</translation>
    </message>
</context>
<context>
    <name>mwhost</name>
    <message>
        <source>mwhost: cannot load the update library: %1</source>
        <translation>mwhost: Die Update-Bibliothek kann nicht geladen werden: %1</translation>
    </message>
    <message>
        <source>Loads the update library and calls it.</source>
        <translation>Lädt die Update-Bibliothek und ruft sie auf.</translation>
    </message>
    <message>
        <source>The update library to load.</source>
        <translation>Die zu ladende Update-Bibliothek.</translation>
    </message>
    <message>
        <source>path</source>
        <translation>Pfad</translation>
    </message>
    <message>
        <source>Start the update at once.</source>
        <translation>Das Update sofort starten.</translation>
    </message>
    <message>
        <source>Load the update library, print the file it was loaded from, and end.</source>
        <translation>Die Update-Bibliothek laden, die Datei ausgeben, aus der sie geladen wurde, und enden.</translation>
    </message>
</context>
<context>
    <name>standalone::TUPDateMwDlg</name>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>&amp;Get update from:</source>
        <translation>&amp;Update holen von:</translation>
    </message>
    <message>
        <source>Download progress</source>
        <translation>Download-Fortschritt</translation>
    </message>
    <message>
        <source>Get the Marblewing update from this site</source>
        <translation>Das Marblewing-Update von dieser Site holen</translation>
    </message>
    <message>
        <source>Update site</source>
        <translation>Update-Site</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Bytes received</source>
        <translation>Empfangene Bytes</translation>
    </message>
    <message>
        <source>Edit the list of MW download sites</source>
        <translation>Die Liste der MW-Download-Sites bearbeiten</translation>
    </message>
    <message>
        <source>Edit sites</source>
        <translation>Sites bearbeiten</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 Bytes</translation>
    </message>
    <message>
        <source>OK...</source>
        <translation>OK...</translation>
    </message>
    <message>
        <source>User cancelled session!</source>
        <translation>Sitzung vom Benutzer abgebrochen!</translation>
    </message>
    <message>
        <source>This utility will download and start the install process for Marblewing updates. Downloaded files will be placed in %1. If this directory doesn&apos;t exist it will be created. Click the Ok button to retrieve a list of distribution files that are available.</source>
        <translation>Dieses Programm lädt Marblewing-Updates herunter und startet ihre Installation. Heruntergeladene Dateien werden in %1 abgelegt. Gibt es das Verzeichnis nicht, wird es angelegt. Klicken Sie auf OK, um eine Liste der verfügbaren Dateien abzurufen.</translation>
    </message>
</context>
<context>
    <name>standalone::TUPDdirectoryDlg</name>
    <message>
        <source>Marblewing Updates</source>
        <translation>Marblewing-Updates</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>From the list above, select the update you would like to download and install.</source>
        <translation>Wählen Sie oben das Update, das Sie herunterladen und installieren möchten.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Updates</translation>
    </message>
    <message>
        <source>Columns</source>
        <translation>Spalten</translation>
    </message>
    <message>
        <source>Name, Size</source>
        <translation>Name, Größe</translation>
    </message>
    <message>
        <source>Columns: Name, Size (bytes)</source>
        <translation>Spalten: Name, Größe (Bytes)</translation>
    </message>
</context>
<context>
    <name>wizard::TUPDateMwDlg</name>
    <message>
        <source> Update Wizard</source>
        <translation> Update-Assistent</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>The update settings cannot be used:

%1

Nothing is fetched until they are mended.</source>
        <translation>Die Update-Einstellungen können nicht verwendet werden:

%1

Es wird nichts abgerufen, bis sie berichtigt sind.</translation>
    </message>
    <message>
        <source>Introduction</source>
        <translation>Einführung</translation>
    </message>
    <message>
        <source>Get the Marblewing update from this site</source>
        <translation>Das Marblewing-Update von dieser Site holen</translation>
    </message>
    <message>
        <source>Update site</source>
        <translation>Update-Site</translation>
    </message>
    <message>
        <source>Edit the list of MW download sites</source>
        <translation>Die Liste der MW-Download-Sites bearbeiten</translation>
    </message>
    <message>
        <source>Edit sites</source>
        <translation>Sites bearbeiten</translation>
    </message>
    <message>
        <source>With your mouse, select the update you wish to download and install. Then click &apos;Next&apos; and I&apos;ll retrieve the file.</source>
        <translation>Wählen Sie mit der Maus ein Update. Klicken Sie dann auf „Weiter“, und ich hole die Datei.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Columns</source>
        <translation>Spalten</translation>
    </message>
    <message>
        <source>Name, Size</source>
        <translation>Name, Größe</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Updates</translation>
    </message>
    <message>
        <source>Columns: Name, Size (bytes)</source>
        <translation>Spalten: Name, Größe (Bytes)</translation>
    </message>
    <message>
        <source>That&apos;s it!  We got the file!</source>
        <translation>Fertig!  Die Datei ist da!</translation>
    </message>
    <message>
        <source>Run the Marblewing Setup program, and you&apos;re finished.</source>
        <translation>Starten Sie das Marblewing-Setup, dann sind Sie fertig.</translation>
    </message>
    <message>
        <source>Run Setup</source>
        <translation>Starten</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>Cancel Marblewing update?</source>
        <translation>Marblewing-Update abbrechen?</translation>
    </message>
    <message>
        <source>This wizard will download and start the install process for 
Marblewing updates. Downloaded files will be placed in 
%1.

Select an FTP site from the drop-down list below. Then click the 
&apos;Next&apos; button and I&apos;ll go online to get a list of updates available 
there. </source>
        <translation>Dieser Assistent lädt Marblewing-Updates herunter und startet ihre 
Installation. Heruntergeladene Dateien werden abgelegt in 
%1.

Wählen Sie unten in der Liste eine FTP-Site. Klicken Sie dann auf 
„Weiter“, und ich hole online eine Liste der dort verfügbaren 
Updates. </translation>
    </message>
</context>
</TS>
