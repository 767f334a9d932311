-- Parameter database of the Q5 Control Panel (SQLite).
--
-- Lists are read in table order (rowid order): a list position is the scaler's value, so rows are
-- inserted in the scaler's value order and no index is put on a column that a list query filters
-- on (an index could change the order SQLite returns the rows in).
-- Yes/no columns hold 1 (yes) or 0 (no), so that "= true" / "= false" select them.

-- Inputs of the scaler. Channel is the scaler's source number (0 RGB1 .. 10 LOGO);
-- Type picks the input page's frame: 0 RGB, 2 SDI, 3 logo / test card, any other composite / S-video.
CREATE TABLE ProgramSource (
    Source       TEXT,
    Channel      INTEGER,
    Type         INTEGER,
    AvailProgram INTEGER NOT NULL DEFAULT 0,
    AvailPreview INTEGER NOT NULL DEFAULT 0,
    AvailLock    INTEGER NOT NULL DEFAULT 0,
    AvailSDI     INTEGER NOT NULL DEFAULT 0,
    AvailNOTSDI  INTEGER NOT NULL DEFAULT 0
);

-- Functions of the programmable front-panel buttons, in the scaler's function order.
-- Mode: 0 select, 1 increment, 2 decrement, 3 toggle, 4 command, 5 show only.
-- MessageType: the data type the button shows and changes; ProgramLink: the Source a select
-- button chooses; command: the value a command button sends, on channel max; min/max: the limits
-- of increment and decrement buttons. ButtonNumber: the button that last took the function.
CREATE TABLE CustomFunctions (
    Name             TEXT,
    AlternateName    TEXT,
    AlternateDefault TEXT,
    ButtonNumber     INTEGER,
    MessageType      INTEGER,
    Repeatable       INTEGER,
    RepeatInterval   INTEGER,
    Mode             INTEGER,
    ProgramLink      TEXT,
    command          INTEGER,
    min              INTEGER,
    max              INTEGER,
    AvailSDI         INTEGER NOT NULL DEFAULT 0,
    AvailNOTSDI      INTEGER NOT NULL DEFAULT 0
);

-- Output signal types. Rows flagged 'R' are offered for an ordinary resolution; for a resolution
-- flagged "C" the rows whose AvailSDI / AvailNOTSDI is false are offered.
CREATE TABLE OutputTypes (
    Type        TEXT,
    Flags       TEXT,
    AvailSDI    INTEGER NOT NULL DEFAULT 0,
    AvailNOTSDI INTEGER NOT NULL DEFAULT 0
);

-- Output resolutions (timings), read and rewritten whole by the program, ordered by INumber.
-- HFreq in Hz; Flags letters R, Y, C, I, U; Sync "PP", "NP", "PN" or "NN" (horizontal first).
CREATE TABLE Resolution (
    INumber INTEGER,
    Name    TEXT,
    Flags   TEXT,
    HWidth  INTEGER,
    VHeight INTEGER,
    HFreq   REAL,
    VFreq   INTEGER,
    HTotal  INTEGER,
    VTotal  INTEGER,
    HSync   INTEGER,
    VSync   INTEGER,
    HPos    INTEGER,
    VPos    INTEGER,
    Sync    TEXT
);

-- One list each; the position of a row is the scaler's value.
CREATE TABLE SDIStandards   (Standard TEXT);
CREATE TABLE Videostandards (Standard TEXT);
CREATE TABLE InterlaceModes (mode TEXT);
CREATE TABLE AudioSource    (Source TEXT);
CREATE TABLE LockMethod     (Method TEXT);
CREATE TABLE RGBTypes       (Type TEXT);
CREATE TABLE LogoSource     (Source TEXT);
CREATE TABLE AspectTypes    (Ratio TEXT);

-- Names of the data types 128..256 and the option group their values are named by.
CREATE TABLE DataTypes (
    dt       INTEGER PRIMARY KEY,
    typename TEXT,
    Option   INTEGER
);

-- Value texts of each option group; SupportedDevice names the ProductSupport group of scaler
-- types the text applies to.
CREATE TABLE dtoptions (
    text            TEXT,
    value           INTEGER,
    option          INTEGER,
    SupportedDevice INTEGER
);

-- Scaler types by their type code (the value of data type 196).
CREATE TABLE ProductType (
    "Index"     INTEGER PRIMARY KEY,
    Description TEXT
);

-- Groups of scaler types: a group "Index" holds one row per type code it covers.
CREATE TABLE ProductSupport (
    "Index"     INTEGER,
    ProductType INTEGER
);
