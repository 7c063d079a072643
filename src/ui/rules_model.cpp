#include "rules_model.h"

#include "files/record_file.h"
#include "knowledge_text.h"
#include "operations/listing_text.h"
#include "util/errors.h"

namespace orvanel::ui {

RulesModel::RulesModel(const Brain& brain, QObject* parent)
    : QAbstractTableModel(parent), brain_(brain) {
  Reload();
}

void RulesModel::Reload() {
  beginResetModel();
  rules_.clear();
  try {
    if (RecordFile::Exists(brain_.files().rules)) {
      RecordFile file;
      file.Assign(brain_.files().rules, kRuleRecordSize);
      file.OpenForReading();
      const auto count = static_cast<size_t>(file.Size());
      std::vector<uint8_t> bytes(count * kRuleRecordSize);
      const size_t got = file.ReadRecords(0, count, bytes.data());
      rules_.reserve(got);
      for (size_t i = 0; i < got; ++i) {
        rules_.push_back(DecodeRuleRecord(bytes.data() + i * kRuleRecordSize));
      }
    }
  } catch (const IoError&) {
    rules_.clear();  // shown as no rules; Best Response reports the error
  }
  endResetModel();
}

int RulesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rules_.size());
}

int RulesModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant RulesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const RuleRecord& rule = Rule(index.row());
  if (role == Qt::UserRole) {
    if (index.column() == kIndex) return index.row();
    if (index.column() == kStrength) return rule.strength;
  }
  if (role == Qt::UserRole || role == Qt::DisplayRole ||
      role == Qt::ToolTipRole) {
    switch (index.column()) {
      case kIndex:
        return QString::number(index.row());
      case kPattern:
        return QString::fromStdString(
            RenderForListing(brain_, rule.pattern, SentenceRole::kPattern));
      case kTemplate:
        return QString::fromStdString(RenderForListing(
            brain_, rule.response_template, SentenceRole::kTemplate));
      case kStrength:
        return QString::number(rule.strength);
    }
  }
  if (role == Qt::TextAlignmentRole &&
      (index.column() == kIndex || index.column() == kStrength)) {
    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  }
  return {};
}

QVariant RulesModel::headerData(int section, Qt::Orientation orientation,
                                int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  if (section < 0 || section >= kColumnCount) return {};
  return QString::fromUtf8(text::kRulesColumns[section]);
}

RulesProxy::RulesProxy(const Brain& brain, RulesModel* rules, QObject* parent)
    : QSortFilterProxyModel(parent), brain_(brain), rules_(rules) {
  setSourceModel(rules);
  setSortRole(Qt::UserRole);
  // A reload of the rules runs the filter again with the words then known.
  connect(rules, &QAbstractItemModel::modelReset, this,
          [this] { SetFilter(typed_); });
}

void RulesProxy::SetFilter(const QString& typed) {
  typed_ = typed;
  filter_ = WordFilter(brain_, typed.toStdString());
  invalidateFilter();
}

bool RulesProxy::filterAcceptsRow(int source_row, const QModelIndex&) const {
  if (filter_.MatchesAll()) return true;
  const RuleRecord& rule = rules_->Rule(source_row);
  return filter_.Matches({&rule.pattern, &rule.response_template});
}

}  // namespace orvanel::ui
