<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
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
    <name>MWUPDEXE</name>
    <message>
        <source>Downloads, verifies and starts a Marblewing update from an FTP site.</source>
        <translation>Lädt ein Marblewing-Update von einer FTP-Site herunter, prüft es und startet es.</translation>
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
