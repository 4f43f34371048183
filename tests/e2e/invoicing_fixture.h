// The invoicing run's fixture for the end-to-end tests (fixtures/invoicing: delivery notes,
// invoices, VAT registry and payments of a small dictionary): the notes and invoices written as
// their data files hold them, the run started from the invoicing form, what reached the data
// files read back by the independent reader, and the check that every invoice on disk is whole.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace orvendal::e2e {

struct NoteLine {
  int note;
  int line;
  std::string customer;
  std::string amount;
  std::string rate;
  std::string date = "20260115";
};

inline std::string Right(const std::string& text, size_t width) {
  return std::string(width - text.size(), ' ') + text;
}
inline std::string Left(const std::string& text, size_t width) {
  return text + std::string(width - text.size(), ' ');
}
inline long Cents(const std::string& amount) {
  return amount.empty() ? 0 : std::lround(std::stod(amount) * 100);
}
// An amount as the documents print it: thousands separated by commas, two decimals.
inline std::string Money(long cents) {
  std::string whole = std::to_string(cents / 100);
  for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(at, ",");
  const std::string decimals = std::to_string(100 + cents % 100).substr(1);
  return whole + "." + decimals;
}
// A VAT rate as a key, whatever decimals it is written with ("21", "21.00" -> "2100").
inline std::string Rate(const std::string& rate) { return std::to_string(Cents(rate)); }

// The values of the form: first number, series, dates, confirmation, customer.
inline std::string Form(int number, int confirm = 0, const std::string& customer = "") {
  return std::to_string(number) + ",A,20260101,20260331," + std::to_string(confirm) + "," +
         customer;
}

class InvoicingApp : public AppFolder {
 public:
  InvoicingApp() : AppFolder("billing") {
    std::filesystem::copy(kFixtures / "invoicing", apps(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
  }

  // The delivery notes, written as the data file holds them (the index is rebuilt on open).
  void Notes(const std::vector<NoteLine>& lines) const {
    std::string data;
    for (const NoteLine& n : lines) {
      data += Right(std::to_string(n.note), 4) + Right(std::to_string(n.line), 2) + n.date +
              Left(n.customer, 4) + Right(n.amount, 10) + Right(n.rate, 5) + "0" + Right("0", 4);
    }
    Write("notes.FD", data);
  }
  // Invoice records given as number, series and line (the other fields blank or zero).
  void Invoices(const std::vector<std::pair<int, int>>& taken) const {
    std::string data;
    for (const auto& [number, line] : taken) {
      data += Right(std::to_string(number), 4) + "A" + Right(std::to_string(line), 4) + "OLD " +
              Right("0", 4) + Right("0.00", 10) + Right("0.00", 5) + Right("0.00", 10);
    }
    Write("invoice.FD", data);
  }
  void Params(const std::string& find, const std::string& replace) const {
    std::string params = ReadApp("INVRUN.PPN");
    const size_t at = params.find(find);
    ASSERT_NE(at, std::string::npos) << find;
    WriteApp("INVRUN.PPN", params.replace(at, find.size(), replace));
  }
  ProgramResult Invoice(const std::string& form, const std::vector<std::string>& keys = {},
                        std::map<std::string, std::string> env = {}) const {
    Write("input.txt", "AcceptRun INVRUN;1,1,-1,-1\r\n" + form + "\r\n");
    std::string typed;
    for (const std::string& key : keys) typed += key + "\n";
    Write("keys.txt", typed);
    env["ORVENDAL_KEYS"] = "keys.txt";
    return Run(kBilling, {"/INPUT:input.txt"}, env);
  }

  std::vector<std::vector<std::string>> NotesOnDisk() const {
    return ReadRecordFields(*this, "notes", "4,2,8,4,10,5,1,4", "1:4,7:8+1:4+5:2");
  }
  std::vector<std::vector<std::string>> InvoicesOnDisk() const {
    return ReadRecordFields(*this, "invoice", "4,1,4,4,4,10,5,10", "1:4+5:1+6:4");
  }
  std::vector<std::vector<std::string>> RegistryOnDisk() const {
    return ReadRecordFields(*this, "regis", "4,1,4,5,10", "1:4+5:1+10:5");
  }
  std::vector<std::vector<std::string>> PaymentsOnDisk() const {
    return ReadRecordFields(*this, "pays", "4,1,4,8,10", "1:4+5:1+6:4");
  }
};

struct InvoiceOnDisk {
  std::string customer;
  std::set<std::string> notes;             // of its lines
  std::map<std::string, long> note_bases;  // each line's base by its note
  std::map<std::string, long> line_bases;  // by VAT rate
  long lines_total = 0;
  int footers = 0;
  long footer_total = 0;
};

// Every invoice on disk whole: lines, one footer whose total is the lines' total, a registry base
// per rate equal to the lines' bases of that rate (the invoice's VAT table), payments summing to
// the total; and exactly its notes marked invoiced with its number, each line's base the sum of
// its note's amounts. Answers the invoices by number and series.
inline std::map<std::string, InvoiceOnDisk> CheckWholeInvoices(
    const InvoicingApp& app, const std::set<std::string>& old = {}) {
  std::map<std::string, InvoiceOnDisk> invoices;
  for (const auto& r : app.InvoicesOnDisk()) {
    const std::string id = r[0] + r[1];
    if (old.count(id)) continue;
    InvoiceOnDisk& inv = invoices[id];
    if (r[2] == "9999") {
      ++inv.footers;
      inv.footer_total = Cents(r[7]);
    } else {
      inv.customer = r[3];
      inv.notes.insert(r[4]);
      inv.note_bases[r[4]] += Cents(r[5]);
      inv.line_bases[Rate(r[6])] += Cents(r[5]);
      inv.lines_total += Cents(r[7]);
    }
  }
  std::map<std::string, long> note_amounts;   // note -> the sum of its records
  std::map<std::string, std::string> marked;  // note -> invoice number
  for (const auto& n : app.NotesOnDisk()) {
    if (n[6] == "1") marked[n[0]] = n[7] + "A";
    note_amounts[n[0]] += Cents(n[4]);
  }
  std::map<std::string, std::map<std::string, long>> registry;
  for (const auto& g : app.RegistryOnDisk()) registry[g[0] + g[1]][Rate(g[3])] += Cents(g[4]);
  std::map<std::string, long> paid;
  for (const auto& p : app.PaymentsOnDisk()) paid[p[0] + p[1]] += Cents(p[4]);
  std::set<std::string> invoiced_notes;
  for (const auto& [id, inv] : invoices) {
    SCOPED_TRACE("invoice " + id);
    EXPECT_EQ(inv.footers, 1);
    EXPECT_FALSE(inv.notes.empty());
    EXPECT_EQ(inv.footer_total, inv.lines_total);
    EXPECT_EQ(registry[id], inv.line_bases);
    EXPECT_EQ(paid[id], inv.footer_total);
    for (const std::string& note : inv.notes) {
      EXPECT_EQ(marked[note], id) << "note " << note;
      EXPECT_EQ(inv.note_bases.at(note), note_amounts[note]) << "note " << note;
      invoiced_notes.insert(note);
    }
  }
  for (const auto& [note, id] : marked) {
    EXPECT_EQ(invoiced_notes.count(note), 1u) << "note " << note << " marked for " << id;
  }
  for (const auto& [id, bases] : registry) {
    if (!old.count(id)) {
      EXPECT_EQ(invoices.count(id), 1u) << "registry of " << id;
    }
  }
  for (const auto& [id, amount] : paid) {
    if (!old.count(id)) {
      EXPECT_EQ(invoices.count(id), 1u) << "payments of " << id;
    }
  }
  return invoices;
}

inline const std::vector<NoteLine> kQuarter = {
    {1, 1, "C2", "100.00", "21.00"}, {2, 1, "C1", "50.00", "10.00"}, {3, 1, "C1", "10.00", "21.00"},
    {3, 2, "C1", "20.00", "21.00"},  {3, 3, "C1", "30.00", "21.00"}, {4, 1, "C2", "200.00", "4.00"},
};

}  // namespace orvendal::e2e
