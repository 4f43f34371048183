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
"""
import random
import sys
from pathlib import Path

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
    ("4300000001", "Ferreteria Norte"), ("4300000002", "Jardines del Turia"),
    ("4300000003", "Bricolaje Albufera"), ("4300000004", "Viveros Sagunto"),
    ("4300000005", "Construcciones Mestalla"), ("4300000006", "Ferreteria Ruzafa"),
    ("4700000000", "Hacienda, VAT to recover"), ("4720000000", "Input VAT 21%"),
    ("4750000000", "Hacienda, VAT to pay"), ("4751000000", "Hacienda, withholdings"),
    ("4760000000", "Social security, creditor"), ("4770000000", "Output VAT 21%"),
    ("5200000000", "Loan Banco Turia, short term"), ("5700000000", "Cash"),
    ("5720000001", "Banco Turia, current account"), ("5720000002", "Caja Levante, account"),
    ("6000000000", "Purchases of goods"), ("6210000000", "Warehouse rent"),
    ("6260000000", "Bank fees"), ("6280000000", "Electricity and water"),
    ("6290000000", "Telephone and internet"), ("6400000000", "Salaries"),
    ("6420000000", "Social security of the company"), ("6620000000", "Interest Banco Turia"),
    ("6810000000", "Amortisation of fixed assets"), ("7000000000", "Sales of goods"),
    ("7050000000", "Services rendered"), ("7690000000", "Interest received"),
]
CUSTOMERS = [a for a, _ in DETAIL if a.startswith("430")]
SUPPLIERS = [a for a, _ in DETAIL if a.startswith("400")]
BANK, BANK2, CASH = "5720000001", "5720000002", "5700000000"


def money(cents):
    return f"{cents // 100}.{cents % 100:02d}"


class Journal:
    def __init__(self):
        self.lines = []
        self.entry = 0

    def post(self, date, concept, debits, credits, document=""):
        """An entry: (account, cents) lists on each side, which must balance."""
        assert sum(c for _, c in debits) == sum(c for _, c in credits), concept
        self.entry += 1
        n = 0
        for side, postings in ((0, debits), (1, credits)):
            for account, cents in postings:
                if cents == 0:
                    continue
                n += 1
                debit, credit = (account, "") if side == 0 else ("", account)
                self.lines.append((date, self.entry, n, debit, credit, cents, concept, document))

    def csv(self):
        rows = []
        for date, entry, n, debit, credit, cents, concept, document in self.lines:
            rows.append(f'"{date}",{entry},{n},"","{debit}","{credit}",{money(cents)},'
                        f'"{concept}","{document}",""')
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
    quarter_output = quarter_input = quarter_withheld = 0
    invoice = 0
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
        # Sales invoices to four or five customers.
        for customer in rnd.sample(CUSTOMERS, rnd.randint(4, 5)):
            invoice += 1
            base = int(rnd.randint(450000, 1300000) * season)
            vat = base * 21 // 100
            goods = base if rnd.random() < 0.85 else base - base // 5
            services = base - goods
            j.post(day(m, rnd.randint(2, 27)), f"Invoice A-{invoice:04d}",
                   [(customer, base + vat)],
                   [("7000000000", goods), ("7050000000", services), ("4770000000", vat)],
                   f"A-{invoice:04d}")
            quarter_output += vat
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
        quarter_output += counter * 21 // 100
        j.post(day(m, 24), "Cash paid into the bank", [(BANK, counter)], [(CASH, counter)])
        # Quarter end: VAT and withholdings settled, loan instalment paid.
        if m % 3 == 0:
            j.post(day(m, last_day(m)), "VAT settlement",
                   [("4770000000", quarter_output)],
                   [("4720000000", quarter_input), ("4750000000", quarter_output - quarter_input)])
            if m < 12:
                j.post(day(m + 1, 20), "VAT payment",
                       [("4750000000", quarter_output - quarter_input)],
                       [(BANK, quarter_output - quarter_input)])
                j.post(day(m + 1, 20), "Withholdings payment", [("4751000000", quarter_withheld)],
                       [(BANK, quarter_withheld)])
                quarter_withheld = 0
            quarter_output = quarter_input = 0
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
    (folder / "COACCOUNT.CSV").write_bytes(("\r\n".join(rows) + "\r\n").encode("cp1252"))
    (folder / "COJOURNAL.CSV").write_bytes(build().csv().encode("cp1252"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
