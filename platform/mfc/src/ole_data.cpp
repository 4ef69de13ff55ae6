// Data sources and data objects over the desktop's clipboard and drag and drop.

#include <QApplication>
#include <QClipboard>
#include <QDrag>

#include "platform/mfc/src/ole_data_private.h"
#include "platform/win32/device_context.h"

namespace {

COleDataSource::DragLoop& OleDragLoop() {
    // When set, DoDragDrop hands the data to this function instead of starting a Qt drag.
    static COleDataSource::DragLoop loop = nullptr;
    return loop;
}

// Takes ownership of the block: its bytes are copied and the block is freed, so the caller must
// not use it afterwards. A null block gives no bytes.
std::vector<uint8_t> OleTakeBlock(HGLOBAL block) {
    std::vector<uint8_t> bytes;
    if (!block)
        return bytes;
    const auto* start = static_cast<const uint8_t*>(GlobalLock(block));
    if (start)
        bytes.assign(start, start + GlobalSize(block));
    GlobalUnlock(block);
    GlobalFree(block);
    return bytes;
}

QClipboard* OleClipboard() {
    if (!EnsureGuiApplication())
        return nullptr;
    return QGuiApplication::clipboard();
}

}  // namespace

COleDataSource::COleDataSource() : fStore(std::make_shared<TOleDataStore>()) {}

COleDataSource::~COleDataSource() = default;

void COleDataSource::CacheGlobalData(CLIPFORMAT format, HGLOBAL block) {
    // Replaces any earlier offer of the same format and drops its local form.
    TOleDataStore::Offer& offer = fStore->Place(format);
    offer.hasLocal = false;
    offer.local.clear();
    offer.hasBytes = true;
    offer.bytes = OleTakeBlock(block);
}

void COleDataSource::CacheLocalData(CLIPFORMAT format, HGLOBAL local, HGLOBAL bytes) {
    TOleDataStore::Offer& offer = fStore->Place(format);
    // Either block may be null; the offer then lacks that form.
    offer.hasLocal = local != nullptr;
    offer.local = OleTakeBlock(local);
    offer.hasBytes = bytes != nullptr;
    offer.bytes = OleTakeBlock(bytes);
}

void COleDataSource::Empty() {
    fStore->offers.clear();
}

void COleDataSource::SetClipboard() {
    // From here the source is owned by owned. It must have been created with new, and the caller
    // must not use it after this call.
    std::unique_ptr<COleDataSource> owned(this);
    QClipboard* clipboard = OleClipboard();
    if (!clipboard)
        return;  // nothing to hand it to: the source goes, as the clipboard would delete it
    // The store is shared with the mime data, so the clipboard keeps serving the offers.
    std::shared_ptr<TOleDataStore> store = fStore;
    clipboard->setMimeData(NewOleMimeData(std::move(store), std::move(owned)));
}

COleDataSource* COleDataSource::GetClipboardOwner() {
    if (!QCoreApplication::instance())
        return nullptr;
    // Non-null only while the clipboard holds mime data made by SetClipboard.
    return OleMimeDataSource(QGuiApplication::clipboard()->mimeData());
}

void COleDataSource::FlushClipboard() {
    // Clears the clipboard only when it holds this process's data; another program's data is left
    // alone.
    if (GetClipboardOwner())
        QGuiApplication::clipboard()->clear();
}

DROPEFFECT COleDataSource::DoDragDrop(DROPEFFECT okEffects) {
    if (DragLoop loop = OleDragLoop()) {
        COleDataObject dropped;
        dropped.Attach(*this);
        // The data object also sees the source's local forms. The hook's answer is cut to the
        // allowed effects plus the scroll bit.
        return loop(dropped, okEffects) & (okEffects | DROPEFFECT_SCROLL);
    }
    if (!EnsureGuiApplication())
        return DROPEFFECT_NONE;
    // The drag's parent is the focused widget, else the active window, else the application
    // object.
    QObject* source = QApplication::focusWidget();
    if (!source)
        source = QApplication::activeWindow();
    if (!source)
        source = qApp;
    QDrag* drag = new QDrag(source);
    drag->setMimeData(NewOleMimeData(fStore, nullptr));
    Qt::DropActions actions = OleDropActions(okEffects);
    // Blocks until the drop ends. Copy is the default action when it is allowed; otherwise Qt
    // picks one.
    Qt::DropAction done = drag->exec(actions, (actions & Qt::CopyAction) ? Qt::CopyAction : Qt::IgnoreAction);
    drag->deleteLater();
    // The chosen action comes back as an effect within okEffects, or as DROPEFFECT_NONE.
    return OleDropEffect(done) & okEffects;
}

void COleDataSource::SetDragLoop(DragLoop loop) {
    OleDragLoop() = loop;
}

COleDataObject::COleDataObject() = default;

COleDataObject::~COleDataObject() = default;

BOOL COleDataObject::AttachClipboard() {
    // Released first, so a failure leaves the object detached.
    Release();
    QClipboard* clipboard = OleClipboard();
    if (!clipboard)
        return FALSE;
    const QMimeData* data = clipboard->mimeData();
    if (!data)
        return FALSE;
    AttachOleMimeData(*this, data);
    return TRUE;
}

void COleDataObject::Attach(const COleDataSource& source) {
    // Attached as local, so both forms of each offer are visible.
    AttachStore(source.Store(), true);
}

void COleDataObject::AttachAsOtherProcess(const COleDataSource& source) {
    // The form another program reads: only the desktop's forms of the bytes.
    std::unique_ptr<QMimeData> own(NewOleMimeData(source.Store(), nullptr));
    // A plain QMimeData is not the layer's own type, so AttachOleMimeData converts its bytes as
    // for a foreign program, and the object is not local.
    QMimeData foreign;
    for (const QString& type : own->formats())
        foreign.setData(type, own->data(type));
    AttachOleMimeData(*this, &foreign);
}

void COleDataObject::Release() {
    fStore.reset();
    fLocal = false;
    fNextFormat = 0;
}

BOOL COleDataObject::IsAttached() const {
    return fStore ? TRUE : FALSE;
}

BOOL COleDataObject::IsLocal() const {
    return fStore && fLocal ? TRUE : FALSE;
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT format) const {
    if (!fStore)
        return FALSE;
    const TOleDataStore::Offer* offer = fStore->Find(format);
    // Local forms count only when the object is attached locally.
    return offer && (offer->hasBytes || (fLocal && offer->hasLocal)) ? TRUE : FALSE;
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT format) const {
    const TOleDataStore::Offer* offer = fStore ? fStore->Find(format) : nullptr;
    if (!offer || !offer->hasBytes)
        return nullptr;
    // Each call makes a new copy, and freeing it is the caller's job.
    return GlobalAllocCopy(offer->bytes.data(), offer->bytes.size());
}

HGLOBAL COleDataObject::GetLocalData(CLIPFORMAT format) const {
    const TOleDataStore::Offer* offer = fStore && fLocal ? fStore->Find(format) : nullptr;
    if (!offer || !offer->hasLocal)
        return nullptr;
    return GlobalAllocCopy(offer->local.data(), offer->local.size());
}

void COleDataObject::BeginEnumFormats() {
    fNextFormat = 0;
}

BOOL COleDataObject::GetNextFormat(CLIPFORMAT* format) {
    while (fStore && fNextFormat < fStore->offers.size()) {
        // Offers with nothing visible are skipped, so the enumeration matches IsDataAvailable.
        const TOleDataStore::Offer& offer = fStore->offers[fNextFormat++];
        if (offer.hasBytes || (fLocal && offer.hasLocal)) {
            if (format)
                *format = offer.format;
            return TRUE;
        }
    }
    return FALSE;
}

void COleDataObject::AttachStore(std::shared_ptr<const TOleDataStore> store, bool local) {
    fStore = std::move(store);
    // A null store gives a detached, non-local object.
    fLocal = fStore && local;
    fNextFormat = 0;
}
