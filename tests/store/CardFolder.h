#pragma once

#include "tests/store/CardFilePath.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QStringList>
#include <QTemporaryDir>

#include <string>
#include <vector>

class CardStore;

// A temporary data folder, with the card file's places in it.
class CardFolder final
{
public:
    std::string data() const { return dir_.path().toStdString(); }
    QString programFolder() const { return ProgramFolder(dir_.path()); }
    QString cardPath() const { return CardFilePath(dir_.path()); }
    QString path(const QString& name) const { return dir_.filePath(name); }

    // Makes the folders and a card file of these bytes; NoCardFile makes
    // nothing at all.
    void write(const QByteArray& bytes) const;
    // The card file's bytes, or NoCardFile.
    QByteArray bytes() const { return ReadCardFile(dir_.path()); }
    // The names in the program folder.
    QStringList entries() const;
    // What a fresh store on this folder lists.
    QList<QByteArray> listedCards() const;

private:
    QTemporaryDir dir_;
};

// A card to put back, as a deletion gave it out.
struct Removed {
    qsizetype position = 0;
    QList<QByteArray> lines;
};

// One card routine with its arguments.
struct Call {
    enum class Routine { Open, Add, Read, Delete, Restore, Save };
    Routine routine = Routine::Open;
    QByteArray target; // the header to read, delete or save, or the ID to add
    QByteArray date;
    QList<QByteArray> note;
    QList<Removed> restored;
    qsizetype place = 0; // the saved card's place in the card list

    static Call Open() { return {}; }
    static Call Add(const QByteArray& id, const QByteArray& date, const QList<QByteArray>& note)
    {
        return {Routine::Add, id, date, note, {}};
    }
    static Call Read(const QByteArray& header) { return {Routine::Read, header, {}, {}, {}}; }
    static Call Delete(const QByteArray& header) { return {Routine::Delete, header, {}, {}, {}}; }
    static Call Restore(const QList<Removed>& cards)
    {
        return {Routine::Restore, {}, {}, {}, cards};
    }
    static Call Save(qsizetype place, const QByteArray& header, const QList<QByteArray>& note)
    {
        return {Routine::Save, header, {}, note, {}, place};
    }
};
Q_DECLARE_METATYPE(Call)

// Opens the card file, as the program does before anything else, unless
// call is that opening itself.
void OpenFirst(CardStore& store, const Call& call);

// Runs call on store, appending what it hands out to out as it comes: the
// listed headers, the added header, the body lines, the removed positions in
// decimal, the places of the restored cards in decimal, or "saved" when a
// save wrote the file. A body line handed
// out before the start notice shows as "(before start)".
void Perform(CardStore& store, const Call& call, QList<QByteArray>& out);
// Performs call as above; the code of the error it raised, or 0.
int CodeOfPerforming(CardStore& store, const Call& call, QList<QByteArray>& out);

// Runs call in a child process on the cards under dataFolder, opened first,
// and ends that process at its n-th file call; returns its exit status
// (FaultSeam::ExitStatus when it was ended, 0 when the call got through),
// or -1 when it ended some other way.
int StatusOfCallEndedAt(const std::string& dataFolder, const Call& call, long n);

// Three cards, the last of them in UTF-8 beyond ASCII.
inline const QByteArray ThreeCards = "[Anna] 2001/05/14\r\n"
                                     "Call about the CAR\r\n"
                                     "[Bob] 2001/05/15\r\n"
                                     "Birthday on Friday\r\n"
                                     "[Caf\xc3\xa9] 2001/05/16\r\n"
                                     "R\xc3\xa9union \xc3\xa0 9h\r\n";

// Lines as the store takes them.
std::vector<std::string> StdLines(const QList<QByteArray>& lines);

// File bytes as lines, each ending with CR LF.
QByteArray Lines(std::initializer_list<const char*> lines);
