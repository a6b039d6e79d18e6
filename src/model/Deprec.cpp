// Placeholder until the depreciation classes land.
namespace zf {
void InitDeprecModel() {}
} // namespace zf
