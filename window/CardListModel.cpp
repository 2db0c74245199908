/*
 * Holds the headers in one packed buffer and announces each change to it through Qt's begin and
 * end calls, which keeps views and the find filter in step. Rows are addressed by position
 * throughout, so the buffer may change only between such a pair. Reading goes the other way:
 * data() turns a header's bytes into text on request and asks the marks for its reminder.
 */
#include "window/CardListModel.h"

#include "window/CardMarks.h"
#include "window/ShownText.h"

#include <utility>

CardListModel::CardListModel(QObject* parent) : QAbstractListModel(parent) {}

void CardListModel::setMarks(const CardMarks* marks)
{
    marks_ = marks;
    // A change of marks names no card, so every row is announced, but only for the roles that
    // depend on reminders. An empty list has no last row to name.
    connect(marks_, &CardMarks::changed, this, [this] {
        if (rowCount() > 0)
            emit dataChanged(index(0), index(rowCount() - 1),
                             {Qt::ToolTipRole, Qt::AccessibleDescriptionRole, HasReminderRole});
    });
}

int CardListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant CardListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole)
        return ShownText(header(index.row()));
    const bool aboutTheReminder =
        role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole || role == HasReminderRole;
    if (marks_ == nullptr || !aboutTheReminder)
        return {};
    const QString reminder = marks_->reminderOf(header(index.row()));
    // Answers false rather than nothing for a card without a reminder, unlike the two text roles
    // below.
    if (role == HasReminderRole)
        return !reminder.isEmpty();
    return reminder.isEmpty() ? QVariant() : QVariant(reminder);
}

Qt::ItemFlags CardListModel::flags(const QModelIndex& index) const
{
    const Qt::ItemFlags flags = QAbstractListModel::flags(index);
    return index.isValid() ? flags | Qt::ItemNeverHasChildren : flags;
}

void CardListModel::append(std::string_view header)
{
    const int row = rowCount();
    beginInsertRows({}, row, row);
    headers_.append(header);
    endInsertRows();
}

void CardListModel::appendAll(const Fill& fill)
{
    PackedTexts more;
    const auto insert = [&] {
        if (more.empty())
            return;
        // Qt wants the first and last new row: two headers added to a list of three are rows 3 to
        // 4. With none added the last would come before the first, hence the early return.
        const int first = rowCount();
        beginInsertRows({}, first, first + static_cast<int>(more.size()) - 1);
        headers_.append(std::move(more));
        endInsertRows();
    };
    try {
        fill(more);
    } catch (...) {
        // The headers read before the failure are listed first, then the caller gets the
        // exception.
        insert();
        throw;
    }
    insert();
}

int CardListModel::insertAt(std::size_t row, std::string_view header)
{
    // The row returned is where the header really went: asked for row 7 in a list of five, it
    // lands at 5.
    if (row >= headers_.size()) {
        append(header);
        return rowCount() - 1;
    }
    const int at = static_cast<int>(row);
    beginInsertRows({}, at, at);
    headers_.insert(row, header);
    endInsertRows();
    return at;
}

void CardListModel::replaceAll(const Fill& fill)
{
    PackedTexts fresh;
    // Runs before the reset begins, so an exception leaves neither a changed list nor a reset
    // without its end.
    fill(fresh);
    beginResetModel();
    headers_.swap(fresh);
    endResetModel();
}

int CardListModel::rowOf(std::string_view header) const
{
    const std::size_t row = headers_.find(header);
    // An index at or past the size means the header was not found.
    return row < headers_.size() ? static_cast<int>(row) : -1;
}

void CardListModel::removeRowsAt(const std::vector<std::size_t>& positions)
{
    // From the back, so the positions still to remove keep their meaning.
    for (auto position = positions.rbegin(); position != positions.rend(); ++position) {
        const int row = static_cast<int>(*position);
        // Each row is announced by itself, since the positions need not be neighbours: for 1 and
        // 3, row 3 goes first and row 1 is still the same card.
        beginRemoveRows({}, row, row);
        headers_.erase(*position);
        endRemoveRows();
    }
}
