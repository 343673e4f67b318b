<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Kivrel</name>
    <message>
        <source>Unknown URL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>That URL isn't recognized by Kivrel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kivrel setting updated</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The %@ setting has been turned %@</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>on</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Debug</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Beep</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The HUD setting has been set to %@</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>hidden</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>visible</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Window content setting has been set to %@
(Use SPACE key to toggle visibility for the current window)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The web page is unavailable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please make sure you are connected to the Internet and try again later.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kivrel to Mission Control.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
