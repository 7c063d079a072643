// RulesModel: the rules file as a table; RulesProxy sorts and filters it.
//
// One row per rule: index (its place in the file, which is the rule's ID
// less 4000), pattern and template in the readable form "orvanel-cli dump
// rules" prints (`my colour is *4`, `i like <4>`, listing_text.h), and
// strength. Rules are few next to history records (one per mined pair at
// most, 126 bytes each), so Reload() reads the whole file; a missing or
// unreadable file shows no rules. Qt::UserRole gives the numbers of the
// index and strength columns, so the proxy sorts them as numbers.
//
// RulesProxy keeps the rules whose pattern or template hold every typed
// word (WordFilter) and sorts by any column. UI thread only.
#ifndef ORVANEL_UI_RULES_MODEL_H_
#define ORVANEL_UI_RULES_MODEL_H_

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <vector>

#include "brain.h"
#include "records/records.h"
#include "word_filter.h"

namespace orvanel::ui {

class RulesModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kIndex, kPattern, kTemplate, kStrength };
  static constexpr int kColumnCount = 4;

  // Shows the rules file of `brain`, which must outlive the model.
  explicit RulesModel(const Brain& brain, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role) const override;

  // Reads the file afresh.
  void Reload();

  const RuleRecord& Rule(int row) const {
    return rules_[static_cast<size_t>(row)];
  }

 private:
  const Brain& brain_;
  std::vector<RuleRecord> rules_;
};

class RulesProxy : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  RulesProxy(const Brain& brain, RulesModel* rules, QObject* parent = nullptr);

  // Keeps the rules holding every word of `typed`; empty keeps all.
  void SetFilter(const QString& typed);

 protected:
  bool filterAcceptsRow(int source_row,
                        const QModelIndex& source_parent) const override;

 private:
  const Brain& brain_;
  RulesModel* rules_;
  QString typed_;
  WordFilter filter_;
};

}  // namespace orvanel::ui

#endif  // ORVANEL_UI_RULES_MODEL_H_
