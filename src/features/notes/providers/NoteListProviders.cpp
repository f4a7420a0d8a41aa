#include "features/notes/providers/NoteListProviders.h"

#include "core/data/notes/NoteReadTables.h"
#include "features/notes/providers/NoteStoreProviders.h"
#include "features/notes/providers/NotesProviderTexts.h"
#include "features/notes/providers/OpenNoteStore.h"
#include "features/notes/providers/SortProviders.h"

namespace vellis {
namespace {

QCoro::Task<std::shared_ptr<OpenNoteStore>> watchStore(Ref& ref) {
    return ref.watchFuture(noteStoreProvider);
}

// The sort a list follows is read now; choosing another sort drops the list so that it is read
// again in the new order.
template <class Sort>
NoteSortOrder followSort(Ref& ref, const Provider<Sort>& sortProvider, std::function<void()> invalidate) {
    const auto sort = ref.watch(sortProvider);
    const auto connection =
        QObject::connect(sort.get(), &StateNotifier::changed, sort.get(), std::move(invalidate));
    ref.onDispose([connection] { QObject::disconnect(connection); });
    return sort->state();
}

template <class T>
std::shared_ptr<AsyncEntry<T>> member(QCoro::Task<T> load) {
    return std::make_shared<AsyncEntry<T>>(std::move(load));
}

template <class T>
std::shared_ptr<AsyncEntry<T>> ready(T value) {
    return AsyncEntry<T>::ready(std::move(value));
}

template <class T>
QCoro::Task<T> loadFromStore(QCoro::Task<std::shared_ptr<OpenNoteStore>> storeRead,
                             std::function<QCoro::Task<T>(OpenNoteStore&)> read) {
    const auto store = co_await std::move(storeRead);
    co_return co_await read(*store);
}

// A family member read from the note store once the store is there.
template <class T>
std::shared_ptr<AsyncEntry<T>> fromStore(Ref& ref, std::function<QCoro::Task<T>(OpenNoteStore&)> read) {
    return member(loadFromStore<T>(watchStore(ref), std::move(read)));
}

}  // namespace

const AsyncProvider<QList<Notebook>> notebooksProvider{
    "notebooks", [](Ref& ref) -> QCoro::Task<QList<Notebook>> {
        ProviderContainer* container = &ref.container();
        const NoteSortOrder order =
            followSort(ref, notebookSortProvider, [container] { container->invalidate(notebooksProvider); });
        auto store = co_await watchStore(ref);
        co_return co_await store->repositories.notebooks->getNotebooks(order.ascending, order.sort);
    }};

const ProviderFamily<AsyncEntry<QString>, QString> notebookNameProvider{
    "notebookName", [](Ref& ref, const QString& id) {
        if (id == QLatin1String("all")) return ready(QString::fromUtf8(notestexts::allNotes));
        return fromStore<QString>(ref, [id](OpenNoteStore& store) -> QCoro::Task<QString> {
            const auto name = co_await store.repositories.notebooks->getNotebookName(id);
            co_return name.value_or(QString::fromUtf8(notestexts::notebookFallback));
        });
    }};

const AsyncProvider<int> allNotesCountProvider{
    "allNotesCount", [](Ref& ref) -> QCoro::Task<int> {
        const auto store = co_await watchStore(ref);
        co_return co_await store->repositories.notes->getAllNotesCount();
    }};

const ProviderFamily<AsyncEntry<QList<Note>>, QString> notebookNotesProvider{
    "notebookNotes", [](Ref& ref, const QString& id) {
        ProviderContainer* container = &ref.container();
        const NoteSortOrder order = followSort(
            ref, noteSortProvider, [container, id] { container->invalidate(notebookNotesProvider, id); });
        return fromStore<QList<Note>>(ref, [id, order](OpenNoteStore& store) {
            if (id == QLatin1String("all"))
                return store.repositories.notes->getAllNotes(order.ascending, order.sort);
            return store.repositories.notes->getNotesInNotebook(id, order.ascending, order.sort);
        });
    }};

const ProviderFamily<AsyncEntry<QList<Folder>>, QString> foldersProvider{
    "folders", [](Ref& ref, const QString& notebookId) {
        return fromStore<QList<Folder>>(ref, [notebookId](OpenNoteStore& store) {
            return store.repositories.notebooks->getFolders(notebookId);
        });
    }};

const ProviderFamily<AsyncEntry<std::optional<Note>>, QString> noteProvider{
    "note", [](Ref& ref, const QString& noteId) {
        return fromStore<std::optional<Note>>(
            ref, [noteId](OpenNoteStore& store) { return store.repositories.notes->getNote(noteId); });
    }};

const AsyncProvider<QList<Note>> trashProvider{"trash", [](Ref& ref) -> QCoro::Task<QList<Note>> {
                                                   const auto store = co_await watchStore(ref);
                                                   co_return co_await store->repositories.trash->getTrash();
                                               }};

const AsyncProvider<QList<Notebook>> trashedNotebooksProvider{
    "trashedNotebooks", [](Ref& ref) -> QCoro::Task<QList<Notebook>> {
        const auto store = co_await watchStore(ref);
        co_return co_await store->repositories.trash->getTrashedNotebooks();
    }};

const AsyncProvider<QList<TrashedFolder>> trashedFoldersProvider{
    "trashedFolders", [](Ref& ref) -> QCoro::Task<QList<TrashedFolder>> {
        const auto store = co_await watchStore(ref);
        co_return co_await store->repositories.trash->getTrashedFolders();
    }};

const ProviderFamily<AsyncEntry<QList<NoteVersion>>, QString> noteVersionsProvider{
    "noteVersions", [](Ref& ref, const QString& noteId) {
        return fromStore<QList<NoteVersion>>(ref, [noteId](OpenNoteStore& store) {
            return store.repositories.versions->getNoteVersions(noteId);
        });
    }};

const ProviderFamily<AsyncEntry<QList<Note>>, QString> searchProvider{
    "search", [](Ref& ref, const QString& query) {
        if (query.trimmed().isEmpty()) return ready(QList<Note>{});
        return fromStore<QList<Note>>(
            ref, [query](OpenNoteStore& store) { return store.repositories.search->search(query); });
    }};

namespace {

struct Reader {
    ProviderId provider;
    QSet<QString> tables;
};

const std::vector<Reader>& readers() {
    static const std::vector<Reader> all = {
        {notebooksProvider, notereads::notebookList()},
        {notebookNameProvider, notereads::notebookName()},
        {allNotesCountProvider, notereads::noteList()},
        {notebookNotesProvider, notereads::noteList()},
        {foldersProvider, notereads::folderList()},
        {noteProvider, notereads::note()},
        {trashProvider, notereads::trash()},
        {trashedNotebooksProvider, notereads::notebookList()},
        {trashedFoldersProvider, notereads::trashedFolders()},
        {noteVersionsProvider, notereads::noteVersions()},
        {searchProvider, notereads::search()},
    };
    return all;
}

}  // namespace

void invalidateNoteReaders(ProviderContainer& container, const QSet<QString>& tables) {
    std::vector<ProviderId> stale;
    for (const Reader& reader : readers())
        if (reader.tables.intersects(tables)) stale.push_back(reader.provider);
    if (!stale.empty()) container.invalidateAll(stale);
}

}  // namespace vellis
