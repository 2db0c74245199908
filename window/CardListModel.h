#pragma once

#include "platform/io/PackedTexts.h"

#include <QAbstractListModel>

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

class CardMarks;

// The card list: every header line in file order, kept as the bytes the card
// file holds, one after another in a single buffer. Text is made only for a
// row that is drawn or read out, so a list of a million cards costs little
// more than its bytes. A card's reminder, when notes are given, is the row's
// tooltip and accessible description; its text stays the header line.
class CardListModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    // Whether the card has a reminder, for the row's mark.
    static constexpr int HasReminderRole = Qt::UserRole + 1;

    explicit CardListModel(QObject* parent = nullptr);

    // The rows' marks from now on, followed as they change.
    void setMarks(const CardMarks* marks);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const PackedTexts& headers() const { return headers_; }
    // The header's bytes, exactly as the card file holds them.
    std::string_view header(int row) const { return headers_[static_cast<std::size_t>(row)]; }

    void append(std::string_view header);
    using Fill = std::function<void(PackedTexts& headers)>;
    // Appends every header fill adds to its list as one insertion: signalled to
    // views a row at a time, a hundred thousand cards cost more than reading
    // them. What was added is kept when fill throws.
    void appendAll(const Fill& fill);
    // Puts header in at row, or at the end when the list is shorter.
    int insertAt(std::size_t row, std::string_view header);
    // Takes every header fill adds anew, as after the card file changed
    // elsewhere; when fill throws, the list stays as it was.
    void replaceAll(const Fill& fill);
    // The first row whose header is these bytes, or -1.
    int rowOf(std::string_view header) const;
    // Removes the rows at positions (ascending), each counted in the list as
    // it was before any of them went.
    void removeRowsAt(const std::vector<std::size_t>& positions);

private:
    PackedTexts headers_;
    const CardMarks* marks_ = nullptr;
};
