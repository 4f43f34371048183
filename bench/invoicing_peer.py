#!/usr/bin/env python3
"""Writes the SQL of the invoicing run's peer: a set-based SQLite script that, from the delivery
notes of a billing demo's readable sources, makes the invoices the billing program's invoicing
run makes (GAINVRUN.PPN and GAINVRUN.PRC of billing/app) for one date range, invoice date,
series and first number:

- one invoice per customer with notes waiting in the range (line records not invoiced yet),
  numbered from the first number in the order of the customers' codes;
- an invoice line for each note line, in the order of date, note and line, with its VAT;
- the footer (line 0) with the bases, the VAT of each rate and the total, the equivalence
  surcharge included;
- the VAT registry record of each rate of each invoice (with the surcharge of the customers
  subject to it);
- the payments of the customer's payment method with their due dates (PayDate$: the first
  delay in days, or in months when it is a whole number of 30 days and no days between
  instalments are given; then days or months between instalments; then the next pay day);
- the notes marked invoiced with their invoice, and the series' last number.

Amounts are kept in cents, and every product and quotient is rounded as the program's numbers
of two decimals are (to the nearest cent, halves away from zero).

    bench/invoicing_peer.py FOLDER FIRST SERIES DATE FROM TO

FOLDER holds the demo's CSV files; writes FOLDER/peer_load.sql (the tables, loaded from the CSV
files, as the billing program's set-up loads its files) and FOLDER/peer_run.sql (the run).
Dates are YYYYMMDD.
"""
import os
import sys

LOAD = """\
CREATE TABLE customer_csv(code, name, taxid, address, city, zip, province, country, phone,
  email, paymeth, vatcode, surcharge, discount, agent, account, balance);
CREATE TABLE bank_csv(customer, n_line, iban, bank, branch, control, account, mandate);
CREATE TABLE note_csv(note, line, date, customer, item, description, qty, price, discount,
  vatcode, amount, invoiced, invnumber, invseries);
CREATE TABLE vat_csv(code, name, rate, surcharge, account);
CREATE TABLE paymeth_csv(code, name, firstdelay, instalments, days, months, paydays);
CREATE TABLE series_csv(series, name, lastnum, year);
.import --csv GACUSTOMER.CSV customer_csv
.import --csv GABANK.CSV bank_csv
.import --csv GADNOTE.CSV note_csv
.import --csv GAVAT.CSV vat_csv
.import --csv GAPAYMETH.CSV paymeth_csv
.import --csv GASERIES.CSV series_csv
CREATE TABLE customer(code TEXT PRIMARY KEY, name TEXT, taxid TEXT, paymeth TEXT,
  surcharge INTEGER, balance INTEGER);
CREATE TABLE bank(customer TEXT, n_line INTEGER, iban TEXT, PRIMARY KEY(customer, n_line));
CREATE TABLE note(note INTEGER, line INTEGER, date TEXT, customer TEXT, item TEXT,
  description TEXT, qty TEXT, price TEXT, discount TEXT, vatcode TEXT, amount INTEGER,
  invoiced INTEGER, invnumber INTEGER, invseries TEXT, PRIMARY KEY(note, line));
CREATE INDEX note_date ON note(date, note, line);
CREATE TABLE vat(code TEXT PRIMARY KEY, rate INTEGER, surcharge INTEGER);
CREATE TABLE paymeth(code TEXT PRIMARY KEY, firstdelay INTEGER, instalments INTEGER,
  days INTEGER, months INTEGER, paydays TEXT);
CREATE TABLE series(series TEXT PRIMARY KEY, lastnum INTEGER);
CREATE TABLE invoice(number INTEGER, series TEXT, n_line INTEGER, date TEXT, customer TEXT,
  name TEXT, taxid TEXT, paymeth TEXT, dnote INTEGER, item TEXT, description TEXT, qty TEXT,
  price TEXT, discount TEXT, vatcode TEXT, vatrate INTEGER, base INTEGER, vat INTEGER,
  total INTEGER, PRIMARY KEY(number, series, n_line));
CREATE TABLE registry(number INTEGER, series TEXT, n_line INTEGER, date TEXT, customer TEXT,
  taxid TEXT, name TEXT, vatrate INTEGER, base INTEGER, vat INTEGER, surcharge INTEGER,
  total INTEGER, PRIMARY KEY(number, series, n_line));
CREATE TABLE payment(number INTEGER, series TEXT, n_line INTEGER, customer TEXT, duedate TEXT,
  amount INTEGER, paid INTEGER, iban TEXT, PRIMARY KEY(number, series, n_line));
INSERT INTO customer SELECT code, name, taxid, paymeth, CAST(surcharge AS INTEGER),
  CAST(round(balance * 100) AS INTEGER) FROM customer_csv;
INSERT INTO bank SELECT customer, CAST(n_line AS INTEGER), iban FROM bank_csv;
INSERT INTO note SELECT CAST(note AS INTEGER), CAST(line AS INTEGER), date, customer, item,
  description, qty, price, discount, vatcode, CAST(round(amount * 100) AS INTEGER),
  CAST(invoiced AS INTEGER), CAST(invnumber AS INTEGER), invseries FROM note_csv;
INSERT INTO vat SELECT code, CAST(round(rate * 100) AS INTEGER),
  CAST(round(surcharge * 100) AS INTEGER) FROM vat_csv;
INSERT INTO paymeth SELECT code, CAST(firstdelay AS INTEGER), CAST(instalments AS INTEGER),
  CAST(days AS INTEGER), CAST(months AS INTEGER), paydays FROM paymeth_csv;
INSERT INTO series SELECT series, CAST(lastnum AS INTEGER) FROM series_csv;
DROP TABLE customer_csv; DROP TABLE bank_csv; DROP TABLE note_csv; DROP TABLE vat_csv;
DROP TABLE paymeth_csv; DROP TABLE series_csv;
"""


def rounded(n, d):
    """SQL for n / d rounded to a whole, halves away from zero (d a positive whole)."""
    return (f"(CASE WHEN ({n}) < 0 THEN -((-2 * ({n}) + {d}) / (2 * {d})) "
            f"ELSE (2 * ({n}) + {d}) / (2 * {d}) END)")


def percent(base, rate):
    """base * rate / 100 in cents, each operation rounded as the program's numbers are."""
    return rounded(rounded(f"({base}) * ({rate})", 100), 100)


def add_months(date, months):
    """SQL for an ISO date moved by whole months, a day past the month's end being its last."""
    moved = f"date({date}, '+' || ({months}) || ' months')"
    return (f"(CASE WHEN strftime('%d', {moved}) = strftime('%d', {date}) THEN {moved} "
            f"ELSE date({date}, 'start of month', '+' || (({months}) + 1) || ' months', "
            f"'-1 day') END)")


def run_sql(first, series, day, start, end):
    iso = f"'{day[:4]}-{day[4:6]}-{day[6:]}'"
    return f"""\
BEGIN;
-- The note lines waiting in the range, with their VAT rate.
CREATE TEMP TABLE waiting AS
  SELECT n.rowid AS rid, n.*, coalesce(v.rate, 0) AS rate FROM note n
  LEFT JOIN vat v ON v.code = n.vatcode
  WHERE n.date BETWEEN '{start}' AND '{end}' AND n.line > 0 AND n.invoiced = 0;
-- One invoice for each customer, numbered in the order of their codes.
CREATE TEMP TABLE made AS
  SELECT customer, {first} - 1 + row_number() OVER (ORDER BY rtrim(customer)) AS number
  FROM (SELECT DISTINCT customer FROM waiting);
CREATE TEMP TABLE lines AS
  SELECT m.number, w.*, {percent("w.amount", "w.rate")} AS vat,
    row_number() OVER (PARTITION BY w.customer ORDER BY w.date, w.note, w.line) AS n_line
  FROM waiting w JOIN made m ON m.customer = w.customer;
INSERT INTO invoice
  SELECT l.number, '{series}', l.n_line, '{day}', l.customer, c.name, c.taxid, c.paymeth,
    l.note, l.item, l.description, l.qty, l.price, l.discount, l.vatcode, l.rate, l.amount,
    l.vat, l.amount + l.vat
  FROM lines l JOIN customer c ON c.code = l.customer;
-- The VAT registry: a record for each rate of each invoice, with the surcharge of the VAT type
-- of that rate (the last one in code order) for a customer subject to it.
INSERT INTO registry
  SELECT number, '{series}', rate, '{day}', customer, taxid, name, rate, base, vat, surcharge,
    base + vat + surcharge
  FROM (SELECT r.*, {percent("r.base", "r.rate")} AS vat, {percent("r.base", "r.sr")} AS surcharge
    FROM (SELECT l.number, l.customer, c.taxid, c.name, l.rate, sum(l.amount) AS base,
            CASE WHEN c.surcharge <> 0 THEN coalesce((SELECT v.surcharge FROM vat v
              WHERE v.rate = l.rate ORDER BY v.code DESC LIMIT 1), 0) ELSE 0 END AS sr
          FROM lines l JOIN customer c ON c.code = l.customer
          GROUP BY l.number, l.rate) r);
-- The footers: the bases, the VAT of each rate and the total with the surcharge.
INSERT INTO invoice
  SELECT m.number, '{series}', 0, '{day}', m.customer, c.name, c.taxid, c.paymeth, 0, '', '',
    '0', '0', '0', '', 0, r.base, r.vat, r.base + r.vat + r.surcharge
  FROM made m JOIN customer c ON c.code = m.customer
  JOIN (SELECT number, sum(base) AS base, sum(vat) AS vat, sum(surcharge) AS surcharge
        FROM registry WHERE series = '{series}' GROUP BY number) r ON r.number = m.number;
-- The due dates of each payment method's instalments from the invoices' date.
CREATE TEMP TABLE dues AS
  WITH RECURSIVE k(code, n, count) AS (
      SELECT code, 1, CASE WHEN instalments > 0 THEN instalments ELSE 1 END FROM paymeth
      UNION ALL SELECT code, n + 1, count FROM k WHERE n < count),
    first AS (
      SELECT k.code, k.n, k.count, p.days, p.months, p.paydays,
        CASE WHEN p.firstdelay <> 0 AND p.firstdelay % 30 = 0 AND p.days = 0
          THEN {add_months(iso, "p.firstdelay / 30")}
          ELSE date({iso}, '+' || p.firstdelay || ' days') END AS d
      FROM k JOIN paymeth p ON p.code = k.code),
    spaced AS (
      SELECT code, n, count, paydays,
        CASE WHEN n > 1 AND days <> 0 THEN date(d, '+' || (days * (n - 1)) || ' days')
          WHEN n > 1 AND months <> 0 THEN {add_months("d", "months * (n - 1)")}
          ELSE d END AS d
      FROM first),
    months AS (
      SELECT s.code, s.n, s.d, s.paydays,
        date(s.d, 'start of month', '+' || a.ahead || ' months') AS m
      FROM spaced s, (SELECT 0 AS ahead UNION ALL SELECT 1) a WHERE trim(s.paydays) <> ''),
    candidates AS (
      SELECT code, n, min(day) AS day FROM (
        SELECT m.code, m.n, m.d, date(m.m, '+' || (min(p.value, CAST(strftime('%d',
            date(m.m, '+1 month', '-1 day')) AS INTEGER)) - 1) || ' days') AS day
        FROM months m, json_each('[' || m.paydays || ']') p WHERE p.value BETWEEN 1 AND 31)
      WHERE day >= d GROUP BY code, n)
  SELECT s.code, s.n, s.count, replace(coalesce(c.day, s.d), '-', '') AS due
  FROM spaced s LEFT JOIN candidates c ON c.code = s.code AND c.n = s.n;
-- The payments: the total divided into the instalments, the last taking what is left.
INSERT INTO payment
  SELECT i.number, '{series}', d.n, i.customer, d.due,
    CASE WHEN d.n < d.count THEN {rounded("i.total", "d.count")}
      ELSE i.total - {rounded("i.total", "d.count")} * (d.count - 1) END, 0,
    coalesce((SELECT b.iban FROM bank b WHERE b.customer = i.customer ORDER BY b.n_line
              LIMIT 1), '')
  FROM invoice i JOIN dues d ON d.code = i.paymeth
  WHERE i.series = '{series}' AND i.n_line = 0 AND i.number IN (SELECT number FROM made);
UPDATE note SET invoiced = 1, invseries = '{series}',
  invnumber = (SELECT m.number FROM made m WHERE m.customer = note.customer)
  WHERE rowid IN (SELECT rid FROM waiting);
UPDATE series SET lastnum = max(lastnum, coalesce((SELECT max(number) FROM made), 0))
  WHERE series = '{series}';
COMMIT;
"""


def main(argv):
    if len(argv) != 7:
        sys.exit(__doc__)
    folder, first, series, day, start, end = argv[1:]
    with open(os.path.join(folder, "peer_load.sql"), "w", encoding="utf-8") as f:
        f.write(LOAD)
    with open(os.path.join(folder, "peer_run.sql"), "w", encoding="utf-8") as f:
        f.write(run_sql(int(first), series, day, start, end))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
