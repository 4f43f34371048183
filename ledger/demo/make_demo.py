#!/usr/bin/env python3
"""Writes the demo books of Almendra Supplies S.L. as the CSV files the demo set-up imports.

    make_demo.py [FOLDER]

COACCOUNT.CSV is the chart of accounts (code, name, current debit, current credit, group,
blocked): summary accounts of 3 and 4 digits and 10-digit detail accounts. COJOURNAL.CSV is the
journal of 2026 (date, entry, line, type, debit account, credit account, amount, concept,
document, checked): the opening entry on 1 January, monthly sales and purchases with VAT, customer
collections and supplier payments through the bank, payroll and social security, rent, services
and bank fees, quarterly VAT and withholding settlements, loan instalments and the year-end
amortisation. Every entry balances. The numbers come from a fixed seed, so the files are the same
on every run; the current balances are left at 0 for the relational updates to fill in.

The sales of January and February are billing's invoices: the billing demo (../../billing/demo)
invoices those months' delivery notes when it is set up, and this script computes the same
invoices from billing's sources (customers in ascending order, numbered from 1, the VAT of each
rate rounded to the cent) and writes them as the entries the ledger's "Register billing invoices"
makes of billing's export: COBILLING.CSV holds the registered invoice lines (with their entry
numbers), so that importing billing's export again registers nothing twice. March's notes wait for
billing's invoicing run; the ledger's own sales invoices from April on are numbered from 101.
COTHIRD.CSV holds the third parties: billing's customers and the suppliers.
"""
import random
import runpy
import sys
from collections import defaultdict
from decimal import Decimal, ROUND_HALF_UP
from pathlib import Path

sys.dont_write_bytecode = True
BILLING = runpy.run_path(str(Path(__file__).resolve().parent.parent.parent / "billing" / "demo" /
                             "make_demo.py"))

SUMMARY = [
    ("100", "Share capital"), ("113", "Voluntary reserves"), ("129", "Result of the year"),
    ("170", "Long-term bank loans"), ("213", "Machinery"), ("216", "Furniture"),
    ("217", "Computer equipment"), ("281", "Accumulated amortisation"), ("300", "Goods"),
    ("400", "Suppliers"), ("430", "Customers"), ("470", "Public bodies, debtors"),
    ("472", "Input VAT"), ("475", "Public bodies, creditors"), ("476", "Social security"),
    ("477", "Output VAT"), ("520", "Short-term bank loans"), ("570", "Cash"), ("572", "Banks"),
    ("600", "Purchases of goods"), ("621", "Rent"), ("626", "Bank services"),
    ("628", "Supplies"), ("629", "Other services"), ("640", "Salaries"),
    ("642", "Social security of the company"), ("662", "Interest on loans"),
    ("681", "Amortisation"), ("700", "Sales of goods"), ("705", "Services rendered"),
    ("769", "Other financial income"),
    ("4700", "Hacienda, VAT to recover"), ("4750", "Hacienda, VAT to pay"),
    ("4751", "Hacienda, withholdings"), ("2813", "Amortisation of machinery"),
    ("2816", "Amortisation of furniture"), ("2817", "Amortisation of computers"),
]
DETAIL = [
    ("1000000000", "Share capital"), ("1130000000", "Voluntary reserves"),
    ("1290000000", "Result of the year"), ("1700000000", "Loan Banco Turia, long term"),
    ("2130000000", "Warehouse machinery"), ("2160000000", "Office furniture"),
    ("2170000000", "Computers"), ("2813000000", "Amortisation of machinery"),
    ("2816000000", "Amortisation of furniture"), ("2817000000", "Amortisation of computers"),
    ("3000000000", "Goods for sale"),
    ("4000000001", "Herramientas Levante S.A."), ("4000000002", "Jardin Pro Iberica S.L."),
    ("4000000003", "Tornilleria del Mediterraneo"), ("4000000004", "Riegos Valencia S.L."),
    ("4700000000", "Hacienda, VAT to recover"), ("4720000000", "Input VAT 21%"),
    ("4750000000", "Hacienda, VAT to pay"), ("4751000000", "Hacienda, withholdings"),
    ("4760000000", "Social security, creditor"), ("4770000000", "Output VAT 21%"),
    ("4770000010", "Output VAT 10%"), ("4770000004", "Output VAT 4%"),
    ("5200000000", "Loan Banco Turia, short term"), ("5700000000", "Cash"),
    ("5720000001", "Banco Turia, current account"), ("5720000002", "Caja Levante, account"),
    ("6000000000", "Purchases of goods"), ("6210000000", "Warehouse rent"),
    ("6260000000", "Bank fees"), ("6280000000", "Electricity and water"),
    ("6290000000", "Telephone and internet"), ("6400000000", "Salaries"),
    ("6420000000", "Social security of the company"), ("6620000000", "Interest Banco Turia"),
    ("6810000000", "Amortisation of fixed assets"), ("7000000000", "Sales of goods"),
    ("7050000000", "Services rendered"), ("7690000000", "Interest received"),
]
# billing's customers: code, name, tax id, address, city, zip, province, payment method, ...
BILLING_CUSTOMERS = BILLING["CUSTOMERS"]


def customer_account(code):
    return "430" + code[1:].rjust(7, "0")


DETAIL += [(customer_account(c[0]), c[1]) for c in BILLING_CUSTOMERS]
CUSTOMERS = [a for a, _ in DETAIL if a.startswith("430")]
SUPPLIER_PARTIES = [
    ("P00001", "Herramientas Levante S.A.", "A46100012", "Poligono Fuente del Jarro 22", "Paterna",
     "46988"),
    ("P00002", "Jardin Pro Iberica S.L.", "B28100022", "Calle Industria 7", "Getafe", "28906"),
    ("P00003", "Tornilleria del Mediterraneo", "B08100034", "Carrer de la Forja 15", "Terrassa",
     "08223"),
    ("P00004", "Riegos Valencia S.L.", "B46100046", "Camino de Moncada 40", "Valencia", "46025"),
]
OUTPUT_VAT = {Decimal("21.00"): "4770000000"}  # other rates: 47700000 and the rate


def output_vat_account(rate):
    return OUTPUT_VAT.get(rate, "47700000" + f"{int(rate):02d}")


def billing_invoices(first, last, invoice_date, number):
    """The invoices billing's invoicing run makes of the notes dated first..last: one per
    customer in ascending order from the given number, a line per note line; per VAT rate the
    base and its VAT rounded to the cent. Returns (number, date, customer, {rate: (base, vat)})."""
    rates = {v[0]: v[2] for v in BILLING["VAT"]}
    bases = defaultdict(lambda: defaultdict(Decimal))
    for row in BILLING["notes"]():
        if row[1] == 0 or not first <= row[2] <= last:
            continue
        bases[row[3]][rates[row[9]]] += row[10]
    invoices = []
    for customer in sorted(bases):
        by_rate = {}
        for rate in sorted(bases[customer]):
            base = bases[customer][rate]
            by_rate[rate] = (base, (base * rate / 100).quantize(Decimal("0.01"), ROUND_HALF_UP))
        invoices.append((number, invoice_date, customer, by_rate))
        number += 1
    return invoices

SUPPLIERS = [a for a, _ in DETAIL if a.startswith("400")]
BANK, BANK2, CASH = "5720000001", "5720000002", "5700000000"


def money(cents):
    return f"{cents // 100}.{cents % 100:02d}"


def to_cents(amount):
    return int((amount * 100).to_integral_value())


def csv_line(values):
    return ",".join(f'"{v}"' if isinstance(v, str) else f"{v:f}" if isinstance(v, Decimal)
                    else str(v) for v in values)


class Journal:
    def __init__(self):
        self.lines = []
        self.entry = 0

    def post(self, date, concept, debits, credits, document="", kind="", concepts=None):
        """An entry: (account, cents) lists on each side, which must balance; concepts, when
        given, is the concept of each line."""
        assert sum(c for _, c in debits) == sum(c for _, c in credits), concept
        assert all(c >= 0 for _, c in debits + credits), concept
        self.entry += 1
        n = 0
        for side, postings in ((0, debits), (1, credits)):
            for account, cents in postings:
                if cents == 0:
                    continue
                n += 1
                debit, credit = (account, "") if side == 0 else ("", account)
                text = concepts[n - 1] if concepts else concept
                self.lines.append((date, self.entry, n, kind, debit, credit, cents, text[:40],
                                   document))
        return self.entry

    def csv(self):
        rows = []
        for date, entry, n, kind, debit, credit, cents, concept, document in self.lines:
            rows.append(f'"{date}",{entry},{n},"{kind}","{debit}","{credit}",{money(cents)},'
                        f'"{concept.rstrip()}","{document}",""')
        return "\r\n".join(rows) + "\r\n"


def last_day(month):
    return [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][month - 1]


def build():
    rnd = random.Random(2026)
    j = Journal()
    day = lambda m, d: f"2026{m:02d}{min(d, last_day(m)):02d}"
    # Opening entry: the balance sheet at the end of 2025.
    j.post(day(1, 1), "Opening entry", [
        ("2130000000", 4200000), ("2160000000", 850000), ("2170000000", 620000),
        ("3000000000", 3870000), ("4300000001", 1210000), ("4300000002", 726000),
        (BANK, 3945000), (BANK2, 1280000), (CASH, 95000)], [
        ("1000000000", 6000000), ("1130000000", 2120000), ("1290000000", 1102000),
        ("1700000000", 3000000), ("5200000000", 1000000), ("2813000000", 1260000),
        ("2816000000", 255000), ("2817000000", 310000), ("4000000001", 968000),
        ("4750000000", 540000), ("4760000000", 241000)])
    j.post(day(1, 8), "Collection of the 2025 invoices", [(BANK, 1936000)],
           [("4300000001", 1210000), ("4300000002", 726000)])
    j.post(day(1, 12), "Payment of the 2025 invoice", [("4000000001", 968000)],
           [(BANK, 968000)])
    j.post(day(1, 20), "VAT of the fourth quarter 2025", [("4750000000", 540000)],
           [(BANK, 540000)])
    j.post(day(1, 30), "Social security of December 2025", [("4760000000", 241000)],
           [(BANK, 241000)])

    pending_sales, pending_purchases = [], []
    quarter_output = defaultdict(int)
    quarter_input = quarter_withheld = to_recover = 0
    invoice = 100
    billed = billing_invoices("20260101", "20260131", "20260131", 1)
    billed += billing_invoices("20260201", "20260228", "20260228", len(billed) + 1)
    names = {c[0]: c for c in BILLING_CUSTOMERS}
    j.registered = []
    for m in range(1, 13):
        season = 1.0 + 0.35 * (m in (3, 4, 5, 6)) - 0.15 * (m in (8, 12))
        # Collections and payments of last month's invoices.
        for customer, cents, number in pending_sales:
            j.post(day(m, 5 + rnd.randint(0, 15)), f"Collection invoice A-{number:04d}",
                   [(BANK, cents)], [(customer, cents)])
        for supplier, cents, number in pending_purchases:
            j.post(day(m, 10 + rnd.randint(0, 10)), f"Payment invoice {number}",
                   [(supplier, cents)], [(BANK, cents)])
        pending_sales, pending_purchases = [], []
        # Sales: billing's invoices in January and February, registered as billing exports
        # them; none in March (its notes wait for billing's invoicing run); from April on,
        # invoices to four or five customers.
        for number, date, customer, by_rate in billed:
            if int(date[4:6]) != m:
                continue
            document = f"A-{number:04d}"
            _, name, taxid = names[customer][:3]
            account = customer_account(customer)
            base = sum(to_cents(b) for b, _ in by_rate.values())
            vat = sum(to_cents(v) for _, v in by_rate.values())
            concept = f"Invoice {document} {name}"
            credits = [("7000000000", base)]
            concepts = [concept, concept]
            for rate, (_, v) in sorted(by_rate.items()):
                credits.append((output_vat_account(rate), to_cents(v)))
                concepts.append(f"VAT {int(rate)}% invoice {document}")
                quarter_output[output_vat_account(rate)] += to_cents(v)
            entry = j.post(date, concept, [(account, base + vat)], credits, document, "SI",
                           concepts)
            for rate, (b, v) in sorted(by_rate.items()):
                j.registered.append((number, "A", int(rate * 100), date, customer, account, taxid,
                                     name, rate, b, v, b + v, entry))
            pending_sales.append((account, base + vat, number))
        for customer in rnd.sample(CUSTOMERS, rnd.randint(4, 5)) if m >= 4 else []:
            invoice += 1
            base = int(rnd.randint(550000, 1400000) * season)
            vat = base * 21 // 100
            goods = base if rnd.random() < 0.85 else base - base // 5
            services = base - goods
            j.post(day(m, rnd.randint(2, 27)), f"Invoice A-{invoice:04d}",
                   [(customer, base + vat)],
                   [("7000000000", goods), ("7050000000", services), ("4770000000", vat)],
                   f"A-{invoice:04d}")
            quarter_output["4770000000"] += vat
            pending_sales.append((customer, base + vat, invoice))
        # Purchases from two or three suppliers.
        for supplier in rnd.sample(SUPPLIERS, rnd.randint(2, 3)):
            number = f"F{m:02d}{rnd.randint(100, 999)}"
            base = int(rnd.randint(500000, 1100000) * season)
            vat = base * 21 // 100
            j.post(day(m, rnd.randint(1, 25)), f"Purchase invoice {number}",
                   [("6000000000", base), ("4720000000", vat)], [(supplier, base + vat)], number)
            quarter_input += vat
            pending_purchases.append((supplier, base + vat, number))
        # Rent, supplies, telephone and bank fees.
        j.post(day(m, 1), "Warehouse rent", [("6210000000", 180000), ("4720000000", 37800)],
               [(BANK, 217800)])
        quarter_input += 37800
        power = rnd.randint(28000, 46000)
        j.post(day(m, 14), "Electricity and water", [("6280000000", power),
                                                      ("4720000000", power * 21 // 100)],
               [(BANK, power + power * 21 // 100)])
        quarter_input += power * 21 // 100
        j.post(day(m, 18), "Telephone and internet", [("6290000000", 8900),
                                                       ("4720000000", 1869)], [(BANK, 10769)])
        quarter_input += 1869
        fee = rnd.randint(1800, 4200)
        j.post(day(m, 28), "Bank fees", [("6260000000", fee)], [(BANK, fee)])
        # Payroll: gross, withholding, employee and company social security.
        gross = 960000 + (120000 if m in (6, 12) else 0)
        withheld = gross * 15 // 100
        employee_ss = gross * 635 // 10000
        company_ss = gross * 3190 // 10000
        j.post(day(m, 31), "Payroll", [("6400000000", gross)],
               [("4751000000", withheld), ("4760000000", employee_ss),
                (BANK, gross - withheld - employee_ss)])
        j.post(day(m, 31), "Social security of the company", [("6420000000", company_ss)],
               [("4760000000", company_ss)])
        quarter_withheld += withheld
        if m < 12:
            j.post(day(m + 1, 28), "Social security payment",
                   [("4760000000", employee_ss + company_ss)], [(BANK, employee_ss + company_ss)])
        # Cash sales over the counter, and cash taken to the bank.
        counter = rnd.randint(30000, 90000)
        j.post(day(m, 22), "Counter sales", [(CASH, counter + counter * 21 // 100)],
               [("7000000000", counter), ("4770000000", counter * 21 // 100)])
        quarter_output["4770000000"] += counter * 21 // 100
        j.post(day(m, 24), "Cash paid into the bank", [(BANK, counter)], [(CASH, counter)])
        # Quarter end: VAT and withholdings settled, loan instalment paid.
        if m % 3 == 0:
            # What the quarter owes Hacienda; a quarter of more input than output VAT leaves
            # VAT to recover, set off in the next settlement.
            due = sum(quarter_output.values()) - quarter_input - to_recover
            debits = sorted(quarter_output.items())
            credits = [("4720000000", quarter_input), ("4700000000", to_recover)]
            if due >= 0:
                credits.append(("4750000000", due))
                to_recover = 0
            else:
                debits.append(("4700000000", -due))
                to_recover = -due
            j.post(day(m, last_day(m)), "VAT settlement", debits, credits)
            if m < 12 and due > 0:
                j.post(day(m + 1, 20), "VAT payment", [("4750000000", due)], [(BANK, due)])
                j.post(day(m + 1, 20), "Withholdings payment", [("4751000000", quarter_withheld)],
                       [(BANK, quarter_withheld)])
                quarter_withheld = 0
            quarter_output = defaultdict(int)
            quarter_input = 0
            interest = 3000000 * 45 // 1000 // 4
            j.post(day(m, 25), "Loan instalment", [("5200000000", 250000),
                                                   ("6620000000", interest)],
                   [(BANK, 250000 + interest)])
            earned = rnd.randint(900, 1900)
            j.post(day(m, 30), "Interest received", [(BANK2, earned)], [("7690000000", earned)])
    # Year end: the loan's next year part moves to short term, amortisation of the year.
    j.post(day(12, 31), "Loan, part due next year", [("1700000000", 1000000)],
           [("5200000000", 1000000)])
    j.post(day(12, 31), "Amortisation of the year",
           [("6810000000", 420000 + 85000 + 155000)],
           [("2813000000", 420000), ("2816000000", 85000), ("2817000000", 155000)])
    return j


def main(argv):
    folder = Path(argv[1]) if len(argv) > 1 else Path(__file__).parent
    accounts = sorted(SUMMARY + DETAIL)
    rows = [f'"{code}","{name}",0,0,"{code[:3]}",""' for code, name in accounts]
    (folder / "COACCOUNT.CSV").write_bytes(("\r\n".join(rows) + "\r\n").encode("utf-8"))
    journal = build()
    (folder / "COJOURNAL.CSV").write_bytes(journal.csv().encode("utf-8"))
    rows = [csv_line(r) for r in journal.registered]
    (folder / "COBILLING.CSV").write_bytes(("\r\n".join(rows) + "\r\n").encode("utf-8"))
    parties = [(c[0], c[1], c[2], c[3], c[4], c[5], "ES", customer_account(c[0]), "C", "")
               for c in BILLING_CUSTOMERS]
    parties += [(s[0], s[1], s[2], s[3], s[4], s[5], "ES", "400" + s[0][1:].rjust(7, "0"), "S", "")
                for s in SUPPLIER_PARTIES]
    rows = [csv_line(r) for r in parties]
    (folder / "COTHIRD.CSV").write_bytes(("\r\n".join(rows) + "\r\n").encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
