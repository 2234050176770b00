-- The Pellora database: eleven tables, columns in the order the program
-- reads them by position. Text that is compared (names, phones, groups,
-- keywords) ignores letter case. Dates are ISO-8601 text:
-- date and time "yyyy-MM-ddTHH:mm:ss", a date alone "yyyy-MM-dd",
-- a time of day alone "HH:mm:ss". Keys only grow, so key order is the
-- order in which rows were added.

CREATE TABLE GroupF (
  gid    INTEGER PRIMARY KEY AUTOINCREMENT,
  gname  TEXT NOT NULL COLLATE NOCASE UNIQUE CHECK (gname <> ''),
  ginfo  TEXT
);

CREATE TABLE Person (
  PID     INTEGER PRIMARY KEY AUTOINCREMENT,
  Pname   TEXT COLLATE NOCASE,
  Ptel    TEXT COLLATE NOCASE UNIQUE,
  PGroup  TEXT COLLATE NOCASE,
  PField1 TEXT,
  PField2 TEXT,
  PField3 TEXT,
  PField4 TEXT,
  PField5 TEXT
);
-- A name is unique among clients that have one; the auto-reply engine adds
-- clients without a name.
CREATE UNIQUE INDEX PersonNameUnique ON Person (Pname) WHERE Pname IS NOT NULL AND Pname <> '';
-- The clients list reads in name order, clients without a name included.
CREATE INDEX PersonName ON Person (Pname);
CREATE INDEX PersonGroup ON Person (PGroup);

CREATE TABLE SendTemp (
  PID     INTEGER PRIMARY KEY AUTOINCREMENT,
  Pname   TEXT COLLATE NOCASE,
  Ptel    TEXT COLLATE NOCASE,
  PGroup  TEXT COLLATE NOCASE,
  PField1 TEXT,
  PField2 TEXT,
  PField3 TEXT,
  PField4 TEXT,
  PField5 TEXT
);

CREATE TABLE NoteTemplate (
  Ncode INTEGER PRIMARY KEY AUTOINCREMENT,
  Tname TEXT COLLATE NOCASE,
  Tnote TEXT
);

CREATE TABLE OutBoxSMS (
  OutID      INTEGER PRIMARY KEY AUTOINCREMENT,
  OutName    TEXT COLLATE NOCASE,
  OutTel     TEXT COLLATE NOCASE,
  OutMsg     TEXT,
  OutDate    TEXT,
  OutFlash   INTEGER,
  OutLong    INTEGER,
  OutUnicode INTEGER,
  WapType    INTEGER,
  WapUrl     TEXT,
  SendType   INTEGER,
  StartDate  TEXT,
  StartTime  TEXT
);
CREATE INDEX OutBoxName ON OutBoxSMS (OutName);

CREATE TABLE OutBoxSMSHistory (
  OutID     INTEGER PRIMARY KEY AUTOINCREMENT,
  OutName   TEXT COLLATE NOCASE,
  OutTel    TEXT COLLATE NOCASE,
  OutMsg    TEXT,
  OutDate   TEXT,
  SendDate1 TEXT
);
CREATE INDEX OutBoxHistoryName ON OutBoxSMSHistory (OutName);

CREATE TABLE InBoxSMS (
  InID    INTEGER PRIMARY KEY AUTOINCREMENT,
  InPhone TEXT COLLATE NOCASE,
  InMsg   TEXT,
  InDate  TEXT
);
CREATE INDEX InBoxPhone ON InBoxSMS (InPhone);

CREATE TABLE ResKey (
  KeyID      INTEGER PRIMARY KEY AUTOINCREMENT,
  KeyWord    TEXT COLLATE NOCASE,
  KeyMsg     TEXT,
  KeyGroup   TEXT COLLATE NOCASE,
  KeyFlash   INTEGER,
  KeyLong    INTEGER,
  KeyUnicode INTEGER
);

CREATE TABLE ResBoxSMS (
  ResID      INTEGER PRIMARY KEY AUTOINCREMENT,
  ResName    TEXT COLLATE NOCASE,
  ResTel     TEXT COLLATE NOCASE,
  ResMsg     TEXT,
  ResDate    TEXT,
  SendMsg    TEXT,
  ResFlash   INTEGER,
  ResLong    INTEGER,
  ResUnicode INTEGER,
  ResKnown   INTEGER
);

CREATE TABLE ResBoxSMSHistory (
  ResID     INTEGER PRIMARY KEY AUTOINCREMENT,
  ResName   TEXT COLLATE NOCASE,
  ResTel    TEXT COLLATE NOCASE,
  ResMsg    TEXT,
  ResDate   TEXT,
  SendMsg   TEXT,
  SendTime1 TEXT
);

CREATE TABLE BlackListp (
  BLID    INTEGER PRIMARY KEY AUTOINCREMENT,
  BLPhone TEXT COLLATE NOCASE UNIQUE
);
