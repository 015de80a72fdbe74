/*
 * Supplies destructors and do-nothing defaults for loading and unloading in producers.
 */
#include "zef/producer.h"

namespace ZEF {

FileQueryResult::~FileQueryResult() = default;
IProducer::~IProducer() = default;
void IProducer::LoadUniverse() {}
void IProducer::Unload(const UTF8String&) {}

} // namespace ZEF
