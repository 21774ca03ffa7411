-- Source schema of the school-administration database, as far as the export reads it.
--
-- Ids are INTEGER, dates DATE, everything else VARCHAR of a length, the two long texts of a
-- medium TEXT. Tables that are joined with adresse (schueler, lehrer, betrieb, schule) share
-- column names with it, as the real database does: in "select * from schueler,adresse ..."
-- both name_1 columns arrive and the one of the table named first is read. So person data
-- (names, salutation, gender, nationality, birth data) lives in the person tables, postal and
-- contact data only in adresse.
--
-- There are no primary keys, NOT NULL or foreign key constraints: the export only reads, and
-- test databases must be able to hold the broken rows that real data brings (a student
-- without pu_id, an address id that names no row). The indexes are those of the lookup keys;
-- the school filter's carries the student's id too, so that a school's students are read in
-- their order without a sort.
--
-- Portable SQL for SQLite, PostgreSQL and MariaDB: one statement per line-final semicolon,
-- comment lines only between statements.

-- Schools: the own schools (sc_id as in schueler.akt_sc_id, klasse.sc_id,
-- lehrer.id_stammschule) and the neighbouring schools.
CREATE TABLE schule (
    sc_id INTEGER,
    schul_nr VARCHAR(20),
    amtl_bez_1 VARCHAR(150),
    amtl_bez_2 VARCHAR(150),
    kurz_bez VARCHAR(40),
    s_schulart VARCHAR(20),
    id_hauptadresse INTEGER
);

-- Addresses of students, related persons, teachers, companies and schools. pu_id names the
-- student that the address belongs to (main address and related persons alike), NULL for
-- addresses of teachers, companies and schools.
CREATE TABLE adresse (
    ad_id INTEGER,
    pu_id INTEGER,
    s_typ_adr VARCHAR(20),
    s_anrede VARCHAR(20),
    name_1 VARCHAR(150),
    name_2 VARCHAR(150),
    name_3 VARCHAR(60),
    strasse VARCHAR(150),
    plz VARCHAR(20),
    ort VARCHAR(100),
    orts_teil VARCHAR(100),
    lkz VARCHAR(60),
    s_gem_kz VARCHAR(30),
    s_staat_adr VARCHAR(60),
    s_typ_tel_1 VARCHAR(20),
    tel_1 VARCHAR(150),
    s_typ_tel_2 VARCHAR(20),
    tel_2 VARCHAR(150),
    telefax VARCHAR(100),
    email VARCHAR(150),
    www VARCHAR(250)
);

-- Students. akt_* name the current school, class and pupil-career record (schue_sj.pj_id).
CREATE TABLE schueler (
    pu_id INTEGER,
    akt_sc_id INTEGER,
    akt_kl_id INTEGER,
    akt_pj_id INTEGER,
    akt_klasse VARCHAR(40),
    id_hauptadresse INTEGER,
    s_anrede VARCHAR(20),
    name_1 VARCHAR(150),
    name_2 VARCHAR(150),
    name_3 VARCHAR(60),
    s_geschl VARCHAR(10),
    dat_geburt DATE,
    gebname VARCHAR(150),
    gebort_lkrs VARCHAR(100),
    s_geburts_land VARCHAR(100),
    s_staat VARCHAR(60),
    s_muttersprache VARCHAR(30),
    s_bekennt VARCHAR(20),
    s_famstand VARCHAR(20),
    s_erzb_1_art VARCHAR(20)
);

-- Pupil-career records, one per student, school year and change of class. The current one
-- carries vorgang_akt_satz_jn 'J'.
CREATE TABLE schue_sj (
    pj_id INTEGER,
    pu_id INTEGER,
    sc_id INTEGER,
    kl_id INTEGER,
    klasse VARCHAR(40),
    vorgang_schuljahr VARCHAR(20),
    vorgang_lfd VARCHAR(10),
    vorgang_akt_satz_jn VARCHAR(10),
    s_fremdsprache_1 VARCHAR(30),
    s_fremdsprache_2 VARCHAR(30),
    s_fremdsprache_3 VARCHAR(30),
    s_berufs_nr VARCHAR(30),
    s_berufsfeld VARCHAR(30)
);

-- A student's time at a school: entry, exit, leaving qualification, resettler status.
CREATE TABLE schue_sc (
    pu_id INTEGER,
    sc_id INTEGER,
    dat_eintritt DATE,
    dat_austritt DATE,
    s_schulabschluss VARCHAR(30),
    s_aussiedler VARCHAR(20)
);

-- Further information on a student by group (second nationality in group 'STAAT').
CREATE TABLE schueler_info (
    pu_id INTEGER,
    info_gruppe VARCHAR(30),
    s_typ_puin VARCHAR(60),
    bemerkung VARCHAR(250)
);

-- Training company of a pupil-career record, with the training period.
CREATE TABLE pj_bt (
    pj_id INTEGER,
    bt_id INTEGER,
    dat_von DATE,
    dat_bis DATE
);

-- Companies: training companies and the library's publishers.
CREATE TABLE betrieb (
    bt_id INTEGER,
    id_hauptadresse INTEGER,
    name_1 VARCHAR(150),
    name_2 VARCHAR(150),
    s_betriebsart VARCHAR(20),
    s_kammer VARCHAR(30)
);

-- Teachers. id_stammschule is the home school.
CREATE TABLE lehrer (
    le_id INTEGER,
    id_stammschule INTEGER,
    id_hauptadresse INTEGER,
    le_kuerzel VARCHAR(20),
    s_anrede VARCHAR(20),
    name_1 VARCHAR(150),
    name_2 VARCHAR(150),
    name_3 VARCHAR(60),
    s_geschl VARCHAR(10),
    dat_geburt DATE,
    gebname VARCHAR(150),
    gebort_lkrs VARCHAR(100),
    s_staat VARCHAR(60),
    s_bekennt VARCHAR(20),
    s_famstand VARCHAR(20),
    dienstbezeichnung VARCHAR(100),
    s_rechtsverhaeltnis VARCHAR(30),
    personalnr VARCHAR(30),
    personenkennzahl_kumi VARCHAR(30)
);

-- A teacher's time at a school. ls_id is what class links (kl_ls) and lessons refer to.
CREATE TABLE lehr_sc (
    ls_id INTEGER,
    le_id INTEGER,
    sc_id INTEGER,
    dat_eintritt DATE,
    s_eintritts_art VARCHAR(30),
    dat_austritt DATE,
    s_austritts_art VARCHAR(30)
);

-- Classes per school and school year. Names beginning with '_' are internal lists.
CREATE TABLE klasse (
    kl_id INTEGER,
    sc_id INTEGER,
    klasse VARCHAR(40),
    bezeichnung VARCHAR(150),
    jahrgang VARCHAR(10),
    schul_jahr VARCHAR(20)
);

-- Class teachers: s_typ_kl_ls 0 is the class teacher, 1 the deputy.
CREATE TABLE kl_ls (
    kl_id INTEGER,
    ls_id INTEGER,
    s_typ_kl_ls INTEGER
);

-- Lessons: which teacher (at which school) teaches which subject in which class.
CREATE TABLE unterricht (
    un_id INTEGER,
    ls_id INTEGER,
    le_id INTEGER,
    kl_id INTEGER,
    s_fach VARCHAR(30),
    wochenstunden VARCHAR(10)
);

-- Library media.
CREATE TABLE artikel (
    ar_id INTEGER,
    artikelnummer VARCHAR(40),
    titel VARCHAR(250),
    unter_titel VARCHAR(250),
    s_typ_medien VARCHAR(20),
    s_art_gruppe_1 VARCHAR(20),
    id_verlag INTEGER,
    signatur VARCHAR(60),
    copyright VARCHAR(150),
    isbn_nummer VARCHAR(30),
    issn_nummer VARCHAR(30),
    jahr_erstauflage VARCHAR(10),
    seitenzahl VARCHAR(10),
    serie VARCHAR(150),
    band VARCHAR(30),
    heft VARCHAR(30),
    ausgabe VARCHAR(60),
    buch_kurzbeschreibung TEXT,
    buch_inhalt TEXT,
    s_leihstatus VARCHAR(10)
);

-- Further information on a medium by group (authors in group 'AUTOR', keyed into schluessel).
CREATE TABLE artikel_info (
    ar_id INTEGER,
    info_gruppe VARCHAR(30),
    s_typ_arin VARCHAR(60)
);

-- Key table: kennzeichen names the group, wert the key, aufloesung its text, km_kuerzel its
-- short form.
CREATE TABLE schluessel (
    kennzeichen VARCHAR(30),
    wert VARCHAR(100),
    aufloesung VARCHAR(250),
    km_kuerzel VARCHAR(30)
);

-- Lookup keys.
CREATE INDEX ix_schule_sc_id ON schule (sc_id);
CREATE INDEX ix_adresse_ad_id ON adresse (ad_id);
CREATE INDEX ix_adresse_pu_id ON adresse (pu_id);
CREATE INDEX ix_schueler_pu_id ON schueler (pu_id);
CREATE INDEX ix_schueler_akt_sc_id ON schueler (akt_sc_id, pu_id);
CREATE INDEX ix_schue_sj_pj_id ON schue_sj (pj_id);
CREATE INDEX ix_schue_sj_pu_id ON schue_sj (pu_id);
CREATE INDEX ix_schue_sc_pu_id ON schue_sc (pu_id);
CREATE INDEX ix_schueler_info_pu_id ON schueler_info (pu_id, info_gruppe);
CREATE INDEX ix_pj_bt_pj_id ON pj_bt (pj_id);
CREATE INDEX ix_betrieb_bt_id ON betrieb (bt_id);
CREATE INDEX ix_lehrer_le_id ON lehrer (le_id);
CREATE INDEX ix_lehrer_id_stammschule ON lehrer (id_stammschule);
CREATE INDEX ix_lehr_sc_ls_id ON lehr_sc (ls_id);
CREATE INDEX ix_lehr_sc_le_id ON lehr_sc (le_id);
CREATE INDEX ix_klasse_kl_id ON klasse (kl_id);
CREATE INDEX ix_klasse_klasse ON klasse (klasse);
CREATE INDEX ix_klasse_sc_id ON klasse (sc_id);
CREATE INDEX ix_kl_ls_kl_id ON kl_ls (kl_id, s_typ_kl_ls);
CREATE INDEX ix_kl_ls_ls_id ON kl_ls (ls_id);
CREATE INDEX ix_unterricht_ls_id ON unterricht (ls_id);
CREATE INDEX ix_artikel_ar_id ON artikel (ar_id);
CREATE INDEX ix_artikel_titel ON artikel (titel);
CREATE INDEX ix_artikel_info_ar_id ON artikel_info (ar_id, info_gruppe);
CREATE INDEX ix_schluessel_wert ON schluessel (wert, kennzeichen);
