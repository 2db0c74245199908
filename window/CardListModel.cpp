#include "CardListModel.h"

#include "ShownText.h"

CardListModel::CardListModel(QObject* parent) : QAbstractListModel(parent) {}

int CardListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(starts_.size());
}

QVariant CardListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole)
        return ShownText(header(index.row()));
    return {};
}

Qt::ItemFlags CardListModel::flags(const QModelIndex& index) const
{
    return QAbstractListModel::flags(index) | Qt::ItemNeverHasChildren;
}

std::string_view CardListModel::header(int row) const
{
    const auto at = static_cast<std::size_t>(row);
    const std::size_t end = at + 1 < starts_.size() ? starts_[at + 1] : bytes_.size();
    return std::string_view(bytes_).substr(starts_[at], end - starts_[at]);
}

void CardListModel::append(std::string_view header)
{
    const int row = rowCount();
    beginInsertRows({}, row, row);
    starts_.push_back(bytes_.size());
    bytes_.append(header);
    endInsertRows();
}

int CardListModel::insertAt(std::size_t row, std::string_view header)
{
    if (row >= starts_.size()) {
        append(header);
        return rowCount() - 1;
    }
    const int at = static_cast<int>(row);
    beginInsertRows({}, at, at);
    const std::size_t start = starts_[row];
    bytes_.insert(start, header);
    starts_.insert(starts_.begin() + at, start);
    for (auto later = starts_.begin() + at + 1; later != starts_.end(); ++later)
        *later += header.size();
    endInsertRows();
    return at;
}

void CardListModel::replaceAll(const std::function<void(const HeaderSink&)>& fill)
{
    std::string bytes;
    std::vector<std::size_t> starts;
    fill([&](std::string_view header) {
        starts.push_back(bytes.size());
        bytes.append(header);
    });
    beginResetModel();
    bytes_.swap(bytes);
    starts_.swap(starts);
    endResetModel();
}

int CardListModel::rowOf(std::string_view header) const
{
    for (int row = 0; row < rowCount(); ++row) {
        if (this->header(row) == header)
            return row;
    }
    return -1;
}

void CardListModel::appendAll(const std::function<void(const HeaderSink&)>& fill)
{
    std::string bytes;
    std::vector<std::size_t> starts;
    const auto insert = [&] {
        if (starts.empty())
            return;
        const int first = rowCount();
        beginInsertRows({}, first, first + static_cast<int>(starts.size()) - 1);
        if (starts_.empty()) {
            bytes_ = std::move(bytes);
            starts_ = std::move(starts);
        } else {
            for (std::size_t& start : starts)
                start += bytes_.size();
            starts_.insert(starts_.end(), starts.begin(), starts.end());
            bytes_.append(bytes);
        }
        endInsertRows();
    };
    try {
        fill([&](std::string_view header) {
            starts.push_back(bytes.size());
            bytes.append(header);
        });
    } catch (...) {
        insert();
        throw;
    }
    insert();
}

void CardListModel::removeRowsAt(const std::vector<std::size_t>& positions)
{
    // From the back, so the positions still to remove keep their meaning.
    for (auto position = positions.rbegin(); position != positions.rend(); ++position) {
        const int row = static_cast<int>(*position);
        const std::size_t length = header(row).size();
        beginRemoveRows({}, row, row);
        bytes_.erase(starts_[*position], length);
        starts_.erase(starts_.begin() + row);
        for (auto start = starts_.begin() + row; start != starts_.end(); ++start)
            *start -= length;
        endRemoveRows();
    }
}
