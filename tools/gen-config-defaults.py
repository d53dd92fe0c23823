#!/usr/bin/env python3
"""Writes the built-in command-icon list (resources/styles/nyx.4id) and shortcut list
(resources/styles/nyx.4sc) that new program windows fall back to.

Run it once after changing the tables below and commit the generated files:
    python3 tools/gen-config-defaults.py
"""

import pathlib
import xml.sax.saxutils

ROOT = pathlib.Path(__file__).resolve().parent.parent
STYLES = ROOT / "resources" / "styles"

# Menu and button texts by icon, in document order. Duplicates are intended: the list has grown with
# the applications that use it.
ICON_GROUPS = [
    ('escape.svg', ["Abbruch", "Abbruch"]),
    ('modulsprung.svg', ["Abgang", "Aktivieren", "Anfordern", "Anfragen", "Anfragen erstellen", "Angebot", "Anmelden", "Ansprechpartner", "Aufträge", "Auftrag", "Auftragsplanung", "Ausgabe", "Ausgleichsbuchungen", "Bereich", "Bestellen", "Bestellung", "Bestellungen", "Daten entladen", "Datev", "Dokumentenverw.", "EK-Export", "EK Export", "Feiertag", "Fertigung", "Firma", "Firmenwährung", "Generieren", "Job", "Kat-Export Setzer", "Kommt/Geht", "Konvertierung", "Lager", "Lagerbuchungen", "Lagerplätze", "Liefern", "Löschen/Archivieren", "Long-Short", "Nachmelden", "Objektkondition", "Optionen", "Preishistorie", "Produkt", "RM-Export", "Rahmenkontrakt", "Rechnungseingang", "Rechte", "Reservierung", "Restmenge ausbuchen", "Sachbuchungen", "Stückliste", "Tarif", "Terminkurs", "Transfer", "Transfer wiederholen", "Umlagerung", "Umstellung", "Umwandeln", "Unload", "Unlock", "Unterkontrakt", "VK-Export", "VK-Kontrakt", "Verknüpfte Akten", "Version", "Verzeichnis", "Vorgang", "WE Generieren", "Waren-Eingabe", "Wareneingang", "Weiter", "Zerlegung", "Zollmeldung", "X Jobsliste"]),
    ('einfuegen.svg', ["Abgleichen", "Angleichen", "Batch", "Bebuchte Abgleichen", "Buchen", "Buchung", "CSV→EDI", "Einzeln", "eRechnung", "Fertigen", "Import", "Kreditlimit-Import", "Kunden", "Lieferantendaten-Import", "OP Ausgleichen", "PDF→EDI", "Rückstellungen auflösen", "Übernehmen", "Vorschlag", "WA→EDI"]),
    ('text.svg', ["Abwicklungstexte", "Addendum", "Ansehen", "Bemerkungen", "Datei", "Dokumente", "Editor", "Export", "Formular", "Kommentar", "LV Text", "Rundfax generieren", "Text", "Transportauftrag", "Vorschau"]),
    ('route_zu.svg', ["Adresse als Startpunkt"]),
    ('route_von.svg', ["Adresse als Zielpunkt"]),
    ('afa_lauf.svg', ["AfA Lauf", "Depr. Run", "Lancement Amort.", "Ejecución Amort."]),
    ('simulation.svg', ["Simulation"]),
    ('protokoll.svg', ["Protokoll", "Protocol", "Protocole"]),
    ('fibu.svg', ["Fibu", "Fin. Acct.", "Compta. Fin."]),
    ('jahresuebernahme.svg', ["Jahresuebernahme", "Jahresübernahme", "Year Transfer", "Transfert Annuel"]),
    ('positionen.svg', ["Aktivitäten", "Aufteilung", "InfoHändler", "Lieferplan", "Periodenanzeige", "Positionen", "Tabelle"]),
    ('suchen', ["Aktuell"]),
    ('suchen.svg', ["Alles", "Durchsuchen des Datenbestandes", "OP Suchen", "Suchen", "Suchen RE-Buch", "Suchvorbelegung"]),
    ('kalkulation.svg', ["Analyse", "Berechnen", "Berechnung", "Kalkulation", "Kosten", "Kurs", "Lagergeld", "Provisionen", "Prüfen", "Saldierung", "Sammeln", "Summe", "Umsatz", "Verdichtung", "bebuchbare Nachkalk"]),
    ('zuordnung.svg', ["Anhängen", "Beziehung", "Zuordnung"]),
    ('loeschen.svg', ["Archivieren", "Auflösen", "Bestellung stornieren", "Lösche ...", "Löschen", "Stornieren", "Storno"]),
    ('auflisten.svg', ["Auflisten"]),
    ('drucken.svg', ["Ausdruck", "Druck KalkFaktor", "Drucken", "Freistellungsauftrag", "Rechnungsdruck", "Rundschreiben", "Sofortdruck"]),
    ('blank.svg', ["Ausschlußregeln", "DB", "Datenbank", "Fenster", "Filtern Zeichensatz", "Klärung", "Task", "Verwendung"]),
    ('korrigieren.svg', ["Auswahl", "Beantworten", "Bearbeiten", "Interak.Korrigieren", "interakt. Korrigieren", "Korrigieren", "Lieferung", "Mahnstufe", "Mengeneingabe", "Nummernkreise", "Offen", "Pfad ändern", "Rahmenkontrakt-Mengen", "Versandkosten", "Zielwährung"]),
    ('neu.svg', ["Beleg", "Beleg-Nr.", "Neu", "Neuer Mandant", "Neues Gesch.Jahr", "Personenbuchung", "Personenbuchungen", "RE-Buch"]),
    ('kalender.svg', ["Buchungsdatum", "Zeitraum"]),
    ('dms.svg', ["DMS", "Document", "Documento", "Dokument"]),
    ('deaktivieren.svg', ["Deaktivieren"]),
    ('email.svg', ["E-Mail", "e Mail", "Senden"]),
    ('email_eingang.svg', ["Email-Eingang"]),
    ('rechner.svg', ["Einheiten", "Preise"]),
    ('abbrechen_rot.svg', ["Ende", "Nein"]),
    ('erledigt.svg', ["Erledigt"]),
    ('favorit_aktivieren.svg', ["Favorit aktivieren"]),
    ('favorit_deaktivieren.svg', ["Favorit deaktivieren"]),
    ('20.svg', ["FIRST 20"]),
    ('website.svg', ["KORVEL Website"]),
    ('firmenwechsel.svg', ["Firma wechseln...", "Change company...", "Changer de Société...", "Cambiar de Empresa..."]),
    ('buch.svg', ["Dokumentation", "Documentation", "Documentación"]),
    ('favoriten.svg', ["Favoriten", "Favorites", "Favoris", "Favoritos"]),
    ('grafik.svg', ["Grafik"]),
    ('historie.svg', ["Historie", "Bankbeleg Historie"]),
    ('historien.svg', ["Historien"]),
    ('info.svg', ["Info"]),
    ('kopieren.svg', ["interakt. Kopieren", "Kopieren"]),
    ('f3.svg', ["Einfügen", "f3", "Einfügen"]),
    ('ja.svg', ["Ja"]),
    ('markieren.svg', ["Markieren"]),
    ('ok_F12.svg', ["OK", "OK"]),
    ('parameter.svg', ["Parameter"]),
    ('planer.svg', ["Planer"]),
    ('reaktivieren.svg', ["Reaktivieren"]),
    ('regeln.svg', ["Regeln"]),
    ('f4.svg', ["Entfernen", "f4", "Entfernen"]),
    ('server_update_bereitstellen.svg', ["Server update"]),
    ('service.svg', ["Service"]),
    ('standort.svg', ["Standort"]),
    ('start.svg', ["Start", "Starten"]),
    ('telefon.svg', ["Telefonieren", "Telephone", "Téléphoner", "Llamar"]),
    ('vergleich.svg', ["Vergleich"]),
    ('vor.svg', ["Vor", "- Text"]),
    ('weiteres.svg', ["Weiteres"]),
    ('zoom.svg', ["Zoom"]),
    ('zurueck.svg', ["Zurück", "+ Text"]),
]

# Function keys without an entry of their own above get the icon of their number.
FUNCTION_KEYS = [n for n in range(1, 31) if n not in (3, 4)]

# Texts whose entries also carry a command name (the key under which the client finds them).
NAMED_TEXTS = {
    ("ok_F12.svg", "OK"): "accept",
    ("escape.svg", "Abbruch"): "cancel",
    ("f3.svg", "Einfügen"): "insert",
    ("f4.svg", "Entfernen"): "delete",
}

# Tile colours carried in the list for other readers; the client itself does not use them.
CANCEL_ICONS = {"escape.svg", "abbrechen_rot.svg", "loeschen.svg", "deaktivieren.svg"}
CONFIRM_ICONS = {"ok_F12.svg", "ja.svg", "erledigt.svg", "start.svg", "reaktivieren.svg"}
INFO_ICONS = {"info.svg", "buch.svg", "website.svg"}
NEUTRAL_BACKGROUND = "#647684"

# name, text, shortcut; a later entry with the same key (name, else text) replaces an earlier one.
SHORTCUTS = [
    ("delete", "", "F4"),
    ("insert", "", "F3"),
    ("accept", "Ok", "Ctrl+S"),
    ("hilfe_f1", "F1 Hilfe", "F1"),
    ("hilfe_f2", "F2 Hilfe", "F2"),
    ("cancel", "Abbruch", "Escape"),
    ("", "Suchen", "Ctrl+F"),
    ("", "Auflistung", "Ctrl+L"),
    ("", "Neu", "Ctrl+N"),
    ("", "Korrigieren", "Ctrl+O"),
    ("", "Kopieren", "Ctrl+C"),
    ("", "Vor", "Right"),
    ("", "Zurück", "Left"),
    ("", "Drucken", "Ctrl+P"),
    ("", "Ende", "Ctrl+Q"),
    ("", "Ende", "Escape"),
    ("", "Abbruch", "Escape"),
]


def attr(value):
    return xml.sax.saxutils.quoteattr(value)


def background_for(icon):
    if icon in CANCEL_ICONS:
        return "red"
    if icon in CONFIRM_ICONS:
        return "green"
    if icon in INFO_ICONS:
        return "blue"
    return NEUTRAL_BACKGROUND


def icon_entries():
    for icon, texts in ICON_GROUPS:
        for text in texts:
            yield NAMED_TEXTS.get((icon, text), ""), text, icon
    for number in FUNCTION_KEYS:
        yield "", "f%d" % number, "f%d.svg" % number


def icon_document():
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<IconList>"]
    for name, text, icon in icon_entries():
        name_attr = " name=%s" % attr(name) if name else ""
        lines.append("  <Icon%s text=%s icon=%s color=\"white\" background_color=%s/>"
                     % (name_attr, attr(text), attr(icon), attr(background_for(icon))))
    lines.append("</IconList>")
    return "\n".join(lines) + "\n"


def shortcut_document():
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<ShortcutList>"]
    for name, text, shortcut in SHORTCUTS:
        name_attr = " name=%s" % attr(name) if name else ""
        lines.append("  <Shortcut%s text=%s shortcut=%s/>" % (name_attr, attr(text), attr(shortcut)))
    lines.append("</ShortcutList>")
    return "\n".join(lines) + "\n"


def main():
    STYLES.mkdir(parents=True, exist_ok=True)
    (STYLES / "nyx.4id").write_text(icon_document(), encoding="utf-8")
    (STYLES / "nyx.4sc").write_text(shortcut_document(), encoding="utf-8")


if __name__ == "__main__":
    main()
