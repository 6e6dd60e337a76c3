#!/usr/bin/env python3
"""Writes the update script that fills `cidade` with the IBGE municipality list.

Usage: scripts/gen-municipios.py MUNICIPIOS_CSV [OUTPUT_SQL]
The CSV has the header codigomunicipio,nomecidade,uf,regiao (UTF-8). The output defaults to
src/database/updates/1200.sql. The script is part of the published update list: once
released it must never change, so run this only to create that item.
"""
import csv
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent


def literal(text):
    return "'" + text.replace("'", "''") + "'"


def rows(csv_path):
    with open(csv_path, encoding="utf-8", newline="") as f:
        for row in csv.DictReader(f):
            code = row["codigomunicipio"].strip()
            uf = row["uf"].strip()
            if not re.fullmatch(r"[0-9]{7}", code) or not re.fullmatch(r"[A-Z]{2}", uf):
                raise SystemExit(f"bad row: {row}")
            yield f"({literal(row['nomecidade'].strip())}, {literal(uf)}, {code}, {literal(row['regiao'].strip())})"


def main():
    if len(sys.argv) not in (2, 3):
        raise SystemExit(__doc__)
    out = Path(sys.argv[2]) if len(sys.argv) == 3 else ROOT / "src/database/updates/1200.sql"
    values = list(rows(sys.argv[1]))
    text = (
        "-- The IBGE municipalities; one already present (same codigomunicipio) is left as it is.\n"
        "insert into cidade (nomecidade, uf, codigomunicipio, exterior, regiao)\n"
        "select v.nomecidade, v.uf, v.codigomunicipio, false, v.regiao\n"
        "from (values\n" + ",\n".join(values) + "\n"
        ") as v (nomecidade, uf, codigomunicipio, regiao)\n"
        "where not exists (select 1 from cidade c where c.codigomunicipio = v.codigomunicipio);\n"
    )
    out.write_text(text, encoding="utf-8", newline="\n")
    print(f"{out}: {len(values)} municipalities")


if __name__ == "__main__":
    main()
