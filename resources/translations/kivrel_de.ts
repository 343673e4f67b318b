<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>Kivrel</name>
    <message>
        <source>Unknown URL</source>
        <translation>Unbekannte Adresse</translation>
    </message>
    <message>
        <source>That URL isn't recognized by Kivrel</source>
        <translation>Diese Adresse kennt Kivrel nicht</translation>
    </message>
    <message>
        <source>Kivrel setting updated</source>
        <translation>Kivrel-Einstellung geändert</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>The %@ setting has been turned %@</source>
        <translation>Die Einstellung %@ ist jetzt %@</translation>
    </message>
    <message>
        <source>on</source>
        <translation>an</translation>
    </message>
    <message>
        <source>off</source>
        <translation>aus</translation>
    </message>
    <message>
        <source>Debug</source>
        <translation>Diagnose</translation>
    </message>
    <message>
        <source>Beep</source>
        <translation>Signalton</translation>
    </message>
    <message>
        <source>The HUD setting has been set to %@</source>
        <translation>Das Feld mit dem Fenstertitel ist jetzt %@</translation>
    </message>
    <message>
        <source>hidden</source>
        <translation>verborgen</translation>
    </message>
    <message>
        <source>visible</source>
        <translation>sichtbar</translation>
    </message>
    <message>
        <source>The Window content setting has been set to %@
(Use SPACE key to toggle visibility for the current window)</source>
        <translation>Der Fensterinhalt ist jetzt %@
(Die Leertaste schaltet ihn für das ausgewählte Fenster um)</translation>
    </message>
    <message>
        <source>The web page is unavailable</source>
        <translation>Die Webseite ist nicht erreichbar</translation>
    </message>
    <message>
        <source>Please make sure you are connected to the Internet and try again later.</source>
        <translation>Bitte prüfen Sie die Verbindung zum Internet und versuchen Sie es später noch einmal.</translation>
    </message>
    <message>
        <source>Kivrel to Mission Control.</source>
        <translation>Kivrel ist bereit.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
</context>
</TS>
