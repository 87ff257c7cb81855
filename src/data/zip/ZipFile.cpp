#include "data/zip/ZipFile.h"

#include "runtime/gc/GarbageCollector.h"
#include "runtime/values/Value.h"

TVZipFile::TVZipFile(int32_t compressionLevel) : TVObjectBase(0, VALUE_UNSET), level(compressionLevel) {
    GC_RegisterObject(this);
    objectKind = OBJECT_KIND_ZIP_FILE;
}

// Entry buffers live only while the zip is saved, and then the zip cannot be collected: the
// object owns nothing but its texts.
void TVZipFile::Free(bool keepSmallMap) { FreeAndDelete(keepSmallMap, nullptr); }

void TVZipFile::ThreadFree(bool keepSmallMap, GCDeferredList* deferred) { FreeAndDelete(keepSmallMap, deferred); }

TVZipFile* TVZipFile::FromValue(const RValue* value) {
    if (Value_Kind(value) != VALUE_OBJECT || !value->object || value->object->objectKind != OBJECT_KIND_ZIP_FILE)
        return nullptr;
    return static_cast<TVZipFile*>(value->object);
}
