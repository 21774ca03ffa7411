/*
 * Binds sixteen insert batches to their tables and column lists, for a common output and SQL
 * dialect. The generator's areas fill a batch through row() and a chain of value calls that name
 * no columns, so the column order given here is the contract with them: the n-th value belongs to
 * the n-th column. flush() has to run after the last row, to write what is still collected.
 */
#include "DemoTables.h"

namespace demo {

// Adding, removing or moving a column means changing each chain that fills the table. The kl_ls
// row, for example, is written as class id, ls id and type, matching kl_id, ls_id and s_typ_kl_ls;
// swapping the two id columns here would still compile and put wrong ids into the script. The
// initialisers follow the order of the members, which is the order of construction in either case.
DemoTables::DemoTables(ScriptOutput& output, Dialect dialect)
    : schluessel(output, dialect, "schluessel",
                 {"kennzeichen", "wert", "aufloesung", "km_kuerzel"}),
      schule(output, dialect, "schule",
             {"sc_id", "schul_nr", "amtl_bez_1", "amtl_bez_2", "kurz_bez", "s_schulart",
              "id_hauptadresse"}),
      adresse(output, dialect, "adresse",
              {"ad_id",    "pu_id",       "s_typ_adr",   "s_anrede", "name_1",      "name_2",
               "name_3",   "strasse",     "plz",         "ort",      "orts_teil",   "lkz",
               "s_gem_kz", "s_staat_adr", "s_typ_tel_1", "tel_1",    "s_typ_tel_2", "tel_2",
               "telefax",  "email",       "www"}),
      betrieb(output, dialect, "betrieb",
              {"bt_id", "id_hauptadresse", "name_1", "name_2", "s_betriebsart", "s_kammer"}),
      lehrer(output, dialect, "lehrer",
             {"le_id", "id_stammschule", "id_hauptadresse", "le_kuerzel", "s_anrede", "name_1",
              "name_2", "name_3", "s_geschl", "dat_geburt", "gebname", "gebort_lkrs", "s_staat",
              "s_bekennt", "s_famstand", "dienstbezeichnung", "s_rechtsverhaeltnis", "personalnr",
              "personenkennzahl_kumi"}),
      lehrSc(output, dialect, "lehr_sc",
             {"ls_id", "le_id", "sc_id", "dat_eintritt", "s_eintritts_art", "dat_austritt",
              "s_austritts_art"}),
      klasse(output, dialect, "klasse",
             {"kl_id", "sc_id", "klasse", "bezeichnung", "jahrgang", "schul_jahr"}),
      klLs(output, dialect, "kl_ls", {"kl_id", "ls_id", "s_typ_kl_ls"}),
      unterricht(output, dialect, "unterricht",
                 {"un_id", "ls_id", "le_id", "kl_id", "s_fach", "wochenstunden"}),
      schueler(output, dialect, "schueler",
               {"pu_id",           "akt_sc_id",       "akt_kl_id", "akt_pj_id",   "akt_klasse",
                "id_hauptadresse", "s_anrede",        "name_1",    "name_2",      "name_3",
                "s_geschl",        "dat_geburt",      "gebname",   "gebort_lkrs", "s_geburts_land",
                "s_staat",         "s_muttersprache", "s_bekennt", "s_famstand",  "s_erzb_1_art"}),
      schueSj(output, dialect, "schue_sj",
              {"pj_id", "pu_id", "sc_id", "kl_id", "klasse", "vorgang_schuljahr", "vorgang_lfd",
               "vorgang_akt_satz_jn", "s_fremdsprache_1", "s_fremdsprache_2", "s_fremdsprache_3",
               "s_berufs_nr", "s_berufsfeld"}),
      schueSc(
          output, dialect, "schue_sc",
          {"pu_id", "sc_id", "dat_eintritt", "dat_austritt", "s_schulabschluss", "s_aussiedler"}),
      schuelerInfo(output, dialect, "schueler_info",
                   {"pu_id", "info_gruppe", "s_typ_puin", "bemerkung"}),
      pjBt(output, dialect, "pj_bt", {"pj_id", "bt_id", "dat_von", "dat_bis"}),
      artikel(output, dialect, "artikel", {"ar_id",       "artikelnummer", "titel",
                                           "unter_titel", "s_typ_medien",  "s_art_gruppe_1",
                                           "id_verlag",   "signatur",      "copyright",
                                           "isbn_nummer", "issn_nummer",   "jahr_erstauflage",
                                           "seitenzahl",  "serie",         "band",
                                           "heft",        "ausgabe",       "buch_kurzbeschreibung",
                                           "buch_inhalt", "s_leihstatus"}),
      artikelInfo(output, dialect, "artikel_info", {"ar_id", "info_gruppe", "s_typ_arin"}) {}

// Goes through the batches in the order of their declaration, so the remaining rows of schluessel
// come first and those of artikel_info last.
void DemoTables::flush() {
    // The list is kept by hand: a batch added to the struct has to be added here too, or this call
    // passes over its collected rows.
    for (InsertBatch* batch :
         {&schluessel, &schule, &adresse, &betrieb, &lehrer, &lehrSc, &klasse, &klLs, &unterricht,
          &schueler, &schueSj, &schueSc, &schuelerInfo, &pjBt, &artikel, &artikelInfo})
        batch->flush();
}

} // namespace demo
