#!/usr/bin/env python3
"""Writes the readable sources of the billing demo: the company, series, VAT types, payment
methods, agents, customers, items and the delivery notes of the first quarter of 2026, as CSV
files that GASETUP.PRC imports into the demo data folder. Run it again after changing the tables
below; the notes are drawn from a fixed seed, so the files come out the same each time.

    python3 make_demo.py [FOLDER]      (default: the folder of this script)
"""
import os
import random
import sys
from decimal import Decimal, ROUND_HALF_UP

# code, name, tax id, address, city, zip, country, currency; its bank account (bank, branch,
# account number), whose IBAN the invoices print
COMPANY = ("01", "Almendra Supplies S.L.", "B46123451", "Calle del Almendro 14", "Valencia",
           "46001", "ES", "EUR")
COMPANY_ACCOUNT = ("2100", "0418", "1234567891")

SERIES = [("A", "Invoices", 0, 2026), ("R", "Rectifying invoices", 0, 2026)]

# code, name, rate, equivalence surcharge, the ledger's output VAT account
VAT = [("G", "General 21%", Decimal("21.00"), Decimal("5.20"), "4770000000"),
       ("R", "Reduced 10%", Decimal("10.00"), Decimal("1.40"), "4770000010"),
       ("S", "Super-reduced 4%", Decimal("4.00"), Decimal("0.50"), "4770000004")]

# code, name, first delay (days), instalments, days between, months between, pay days
PAYMENT_METHODS = [("CO", "Cash", 0, 1, 0, 0, ""),
                   ("30", "30 days", 30, 1, 0, 0, ""),
                   ("3P", "30/60/90 days", 30, 3, 30, 0, ""),
                   ("MP", "Monthly, on the 5th and 20th", 30, 1, 0, 0, "5,20")]

AGENTS = [("A01", "Lucia Ferrer", Decimal("3.00")), ("A02", "Jordi Puig", Decimal("2.50"))]

# code, name, tax id, address, city, zip, province, payment method, VAT code, surcharge, agent
CUSTOMERS = [
    ("C00001", "Ferreteria Norte S.L.", "B46000014", "Av. del Puerto 120", "Valencia", "46023",
     "Valencia", "30", "G", 0, "A01"),
    ("C00002", "Jardines del Turia S.L.", "B46000022", "Calle Sueca 8", "Valencia", "46006",
     "Valencia", "3P", "G", 0, "A01"),
    ("C00003", "Bricolaje Albufera S.A.", "A46000030", "Calle Mayor 45", "Silla", "46460",
     "Valencia", "MP", "G", 0, "A02"),
    ("C00004", "Viveros Sagunto", "B46000048", "Camino Viejo 3", "Sagunto", "46500",
     "Valencia", "CO", "G", 1, ""),
    ("C00005", "Construcciones Mestalla S.L.", "B46000055", "Calle Aragon 17", "Valencia",
     "46010", "Valencia", "30", "G", 0, "A02"),
    ("C00006", "Ferreteria Ruzafa", "B46000063", "Calle Sueca 52", "Valencia", "46006",
     "Valencia", "CO", "G", 1, ""),
    ("C00007", "Garden Center Denia S.L.", "B03000072", "Ctra. Las Marinas 9", "Denia", "03700",
     "Alicante", "3P", "G", 0, "A02"),
    ("C00008", "Construcciones Llobregat", "B46000089", "Calle Cid 30", "Gandia", "46701",
     "Valencia", "MP", "G", 0, "A01"),
    ("C00009", "Agricola Xativa Coop.", "F46000097", "Av. Selgas 11", "Xativa", "46800",
     "Valencia", "30", "G", 0, ""),
    ("C00010", "Hogar y Jardin Elche", "B03000106", "Calle Alfonso XII 21", "Elche", "03203",
     "Alicante", "30", "G", 0, "A02"),
    ("C00011", "Talleres Puerto S.L.", "B46000113", "Poligono Ingruinsa 4", "Puzol", "46530",
     "Valencia", "MP", "G", 0, "A01"),
    ("C00012", "Floristeria Amapola", "B46000121", "Calle de la Paz 6", "Valencia", "46003",
     "Valencia", "CO", "G", 0, ""),
]

# code, description, family, price, cost, VAT code, unit
ITEMS = [
    ("HAM-16", "Claw hammer 16 oz", "TOO", "12.50", "7.10", "G", "pc"),
    ("SCR-SET", "Screwdriver set, 6 pieces", "TOO", "18.90", "10.40", "G", "set"),
    ("DRL-18V", "Cordless drill 18 V", "TOO", "89.00", "54.00", "G", "pc"),
    ("SAW-HND", "Hand saw 500 mm", "TOO", "15.75", "8.90", "G", "pc"),
    ("TAP-5M", "Measuring tape 5 m", "TOO", "6.40", "3.20", "G", "pc"),
    ("LEV-60", "Spirit level 60 cm", "TOO", "14.20", "7.80", "G", "pc"),
    ("BOLT-M8", "Hex bolt M8 x 40, box of 100", "FIX", "9.80", "5.10", "G", "box"),
    ("NUT-M8", "Hex nut M8, box of 200", "FIX", "7.60", "3.90", "G", "box"),
    ("SCR-4X40", "Wood screw 4 x 40, box of 500", "FIX", "11.30", "6.00", "G", "box"),
    ("ANC-8", "Wall anchor 8 mm, box of 100", "FIX", "5.90", "2.70", "G", "box"),
    ("NAIL-50", "Wire nail 50 mm, 1 kg", "FIX", "4.80", "2.30", "G", "kg"),
    ("HOSE-25", "Garden hose 25 m", "GAR", "29.90", "17.50", "G", "pc"),
    ("SPR-ROT", "Rotary sprinkler", "GAR", "13.40", "7.20", "G", "pc"),
    ("PRUN-20", "Pruning shears 20 cm", "GAR", "16.80", "9.10", "G", "pc"),
    ("RAKE-14", "Garden rake, 14 teeth", "GAR", "11.90", "6.30", "G", "pc"),
    ("POT-30", "Terracotta pot 30 cm", "GAR", "8.50", "4.10", "G", "pc"),
    ("SEED-TOM", "Tomato seeds, 1 envelope", "AGR", "2.20", "0.90", "S", "pc"),
    ("SEED-LET", "Lettuce seeds, 1 envelope", "AGR", "1.90", "0.80", "S", "pc"),
    ("FERT-NPK", "Fertiliser NPK 15-15-15, 25 kg", "AGR", "24.50", "15.00", "R", "bag"),
    ("SUBS-50", "Universal substrate 50 l", "AGR", "7.90", "4.20", "R", "bag"),
    ("MULCH-40", "Pine bark mulch 40 l", "AGR", "6.70", "3.50", "R", "bag"),
    ("DRIP-100", "Drip line 16 mm, 100 m", "GAR", "38.00", "22.50", "G", "rol"),
    ("GLOV-L", "Work gloves, size L", "TOO", "3.90", "1.60", "G", "par"),
    ("WHEEL-90", "Wheelbarrow 90 l", "GAR", "64.00", "39.00", "G", "pc"),
    ("COMP-ORG", "Organic compost 40 l", "AGR", "5.60", "2.90", "R", "bag"),
]

FAMILIES = [("TOO", "Tools"), ("FIX", "Fixings"), ("GAR", "Garden"), ("AGR", "Agriculture")]

# The customers' bank accounts: customer, bank, branch, account number, direct-debit mandate.
BANKS = [("C00001", "2100", "0418", "4502000513", "MD-C00001"),
         ("C00002", "0049", "1500", "0512345678", "MD-C00002"),
         ("C00003", "0182", "2370", "0201234567", "MD-C00003"),
         ("C00005", "2038", "5900", "6000123456", "MD-C00005"),
         ("C00007", "3058", "2519", "1234567890", "MD-C00007")]


def control_digits(bank, branch, account):
    """The two control digits of a Spanish bank account (CCC)."""
    def digit(ten):
        weights = (1, 2, 4, 8, 5, 10, 9, 7, 3, 6)
        r = sum(w * int(c) for w, c in zip(weights, ten)) % 11
        return r if r < 2 else 11 - r
    return f"{digit('00' + bank + branch)}{digit(account)}"


def iban(bank, branch, account):
    bban = bank + branch + control_digits(bank, branch, account) + account
    number = int("".join(str(int(c, 36)) for c in bban + "ES00"))
    return f"ES{98 - number % 97:02d}{bban}"


def csv_field(value):
    if isinstance(value, Decimal):
        return f"{value:f}"
    if isinstance(value, str):
        return '"' + value.replace('"', "'") + '"'
    return str(value)


def write(folder, name, rows):
    with open(os.path.join(folder, name), "w", encoding="utf-8", newline="") as f:
        for row in rows:
            f.write(",".join(csv_field(v) for v in row) + "\r\n")


def notes():
    """The delivery notes of January to March 2026: a header record (line 0) and its lines, each
    line carrying the note's date and customer as the notes window writes them."""
    rng = random.Random(2026)
    prices = {code: Decimal(price) for code, _, _, price, _, _, _ in ITEMS}
    rows = []
    number = 1000
    for month in (1, 2, 3):
        for day in sorted(rng.sample(range(2, 28), 9)):
            number += 1
            customer = rng.choice(CUSTOMERS)
            date = f"2026{month:02d}{day:02d}"
            lines = []
            for line, item in enumerate(rng.sample(ITEMS, rng.randint(1, 4)), start=1):
                qty = Decimal(rng.choice([10, 20, 30, 40, 50, 60, 100, 120, 200, 250]))
                discount = Decimal(rng.choice(["0.00", "0.00", "5.00", "10.00"]))
                amount = (qty * prices[item[0]] * (1 - discount / 100)).quantize(
                    Decimal("0.01"), ROUND_HALF_UP)
                lines.append((number, line, date, customer[0], item[0], item[1], qty, prices[item[0]],
                              discount, item[5], amount, 0, 0, ""))
            zero = Decimal(0)
            rows.append((number, 0, date, customer[0], "", "", zero, zero, zero, "", zero, 0, 0,
                         ""))
            rows.extend(lines)
    return rows


def main(argv):
    folder = argv[1] if len(argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    write(folder, "GACOMPANY.CSV", [COMPANY[:7] + (iban(*COMPANY_ACCOUNT), COMPANY[7])])
    write(folder, "GASERIES.CSV", SERIES)
    write(folder, "GAVAT.CSV", [v for v in VAT])
    write(folder, "GAPAYMETH.CSV", PAYMENT_METHODS)
    write(folder, "GAAGENT.CSV", AGENTS)
    write(folder, "GAFAMILY.CSV", FAMILIES)
    write(folder, "GACUSTOMER.CSV",
          [(c[0], c[1], c[2], c[3], c[4], c[5], c[6], "ES", "", "", c[7], c[8], c[9], Decimal("0.00"),
            c[10], "430" + c[0][1:].rjust(7, "0"), Decimal("0.00")) for c in CUSTOMERS])
    write(folder, "GAITEM.CSV",
          [(i[0], i[1], i[2], Decimal(i[3]), Decimal(i[4]), i[5], Decimal("100.000"), i[6])
           for i in ITEMS])
    write(folder, "GADNOTE.CSV", notes())
    write(folder, "GABANK.CSV",
          [(c, 1, iban(b, o, a), b, o, control_digits(b, o, a), a, m) for c, b, o, a, m in BANKS])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
