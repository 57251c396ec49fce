#!/usr/bin/env bash
# Speaks the voice lines of the village tour's conversations with espeak-ng (Estonian voice "et")
# and stores each as a small Ogg Vorbis file beside this script. Run by hand after changing a
# line; the build and the tests only read the committed .ogg files and never run espeak-ng.
#
# Each line of the table below is FILE|PITCH|TEXT. Pitch 0..99 tells the speakers apart: the
# grown-ups speak low, Toots high. The texts must match the lines in ../dialogue.json and the
# monologue table in ../tour.json.
#
# Needs: espeak-ng, vorbis-tools (oggenc).
set -euo pipefail
cd "$(dirname "$0")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

while IFS='|' read -r file pitch text; do
  [ -z "$file" ] && continue
  espeak-ng -v et -p "$pitch" -s 150 -w "$work/line.wav" "$text"
  oggenc --quiet --resample 16000 -q 0 -o "$file.ogg" "$work/line.wav"
  echo "$file.ogg  $text"
done <<'TABLE'
koster-1|30|Tere, noormees! Kas sina oled see uus poiss, kes täna kooli tuli?
koster-2|70|Tere, köster! Ma olen Toots, ma käin juba teist aastat.
koster-3|30|Ah, Toots! Siis tead sa küll, et koolikell heliseb täpselt kell kaheksa.
koster-4|70|Tean, tean. Aga mõnikord jääb kell natuke hiljaks.
koster-5|30|Mine nüüd edasi, pastoraadis ootab sind õpetaja.
opetaja-1|40|Tere päevast! Kas sa tulid jälle minu õunu vaatama?
opetaja-2|70|Ei, õpetaja! Ma ainult möödusin aiast.
opetaja-3|40|Hea küll. Aga pea meeles: iga õun, mis puu otsast kaob, on kirjas.
opetaja-4|40|Nüüd mine, kirikuaias on sulle midagi vaadata.
pagar-1|50|Tere, tere! Värsked saiad tulid just ahjust.
pagar-2|70|Oi, kui hästi lõhnab! Kas üks sai maksab palju?
pagar-3|50|Sulle teen hinna: üks sai ühe laulu eest!
pagar-4|70|Laulan teel edasi, aitäh!
pagar-5|50|Head teed! Ära saia poolel teel ära söö.
laur-1|35|Toots, tule siia. Ma olen sinu kohta kuulnud nii head kui halba.
laur-2|70|Halba ka, härra õpetaja?
laur-3|35|Ka halba. Aga täna nägin, et sa käisid kõik kohad läbi.
laur-4|35|Aitäh, et tulid. Nüüd on aeg koju minna.
toots-koolimaja|70|Köster on range mees. Parem, kui ma homme hiljaks ei jää.
toots-pastoraat|70|Kust ta küll teab, mitu õuna puu otsas oli?
toots-kirikuaed|70|Kirikuaed on õhtuti natuke kõhe. Parem lähen edasi.
toots-pagariari|70|See sai oli küll hea. Kas Kiir ka saab?
TABLE
