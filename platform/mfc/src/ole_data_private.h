#pragma once
// The offers of a data source as the clipboard, drags and data objects share them, and their
// Qt forms, for the layer's drop targets and drag sources.

#include <QMimeData>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/mfc/ole_data.h"

struct TOleDataStore {
    struct Offer {
        CLIPFORMAT format = 0;
        bool hasLocal = false;
        std::vector<uint8_t> local;
        bool hasBytes = false;
        std::vector<uint8_t> bytes;
    };
    std::vector<Offer> offers;

    const Offer* Find(CLIPFORMAT format) const {
        for (const Offer& offer : offers)
            if (offer.format == format)
                return &offer;
        return nullptr;
    }
    Offer& Place(CLIPFORMAT format) {
        for (Offer& offer : offers)
            if (offer.format == format)
                return offer;
        offers.push_back(Offer{});
        offers.back().format = format;
        return offers.back();
    }
};

// A new Qt form of the offers, showing their bytes in the desktop's forms; it may own the source
// they belong to (the clipboard's).
QMimeData* NewOleMimeData(std::shared_ptr<TOleDataStore> store, std::unique_ptr<COleDataSource> owned);
// The source a Qt form owns (the clipboard's), null for any other.
COleDataSource* OleMimeDataSource(const QMimeData* data);
// Attaches the object to Qt data: directly when it is the form of a source of this process,
// else to what it holds turned into the formats (read at once).
void AttachOleMimeData(COleDataObject& object, const QMimeData* data);
// The effects as Qt's drop actions, and back.
Qt::DropActions OleDropActions(DROPEFFECT effects);
DROPEFFECT OleDropEffect(Qt::DropAction action);
