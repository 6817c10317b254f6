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
    <message>
        <source>The directory %1 was moved or replaced.</source>
        <translation>Das Verzeichnis %1 wurde verschoben oder ersetzt.</translation>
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
        <source>Cannot create the updates directory</source>
        <translation>Fehler beim Anlegen des Update-Verzeichnisses</translation>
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
</context>
<context>
    <name>TransferResume</name>
    <message>
        <source>Connection lost after %1 of %2 bytes</source>
        <translation>Verbindung nach %1 von %2 Bytes verloren</translation>
    </message>
    <message>
        <source>Connection lost after %1 bytes</source>
        <translation>Verbindung nach %1 Bytes verloren</translation>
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
    <name>VerifiedUpdate</name>
    <message>
        <source> It is not started.</source>
        <translation> Es wird nicht gestartet.</translation>
    </message>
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
</context>
</TS>
