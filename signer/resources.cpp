// The module's resources: the type library "signer" as TYPELIB 1, with the class's dual
// interface and the creatable class. Hosts and the type library loader reach it through the
// exported CsModuleResources.
#include "platform/com/interfaces.h"
#include "platform/framework/module_resources.h"
#include "signer/identities.h"

namespace {

using namespace signer_ids;
using com::InterfaceDesc;
using com::InterfaceKind;
using com::MemberDesc;
using com::ParamDesc;

// By reference, matching the interface's pointer arguments.
const ParamDesc kSetTRaceFlagParams[] = {{"blnTrace", VT_BOOL | VT_BYREF}};
const ParamDesc kXMLSignParams[] = {{"dataToBeSignXML", VT_BSTR | VT_BYREF}, {"keyStoreType", VT_BSTR | VT_BYREF}};

// The same DISPIDs, names and types as XMLsigningObject's dispatch map, so type-library callers
// and Invoke agree.
const MemberDesc kMembers[] = {
    {dispidSetTRaceFlag, "SetTRaceFlag", VT_BOOL, com::List(kSetTRaceFlagParams), nullptr},
    {dispidXMLSign, "XMLSign", VT_BSTR, com::List(kXMLSignParams), nullptr},
    {dispidGetErrorCode, "getErrorCode", VT_I4, {}, nullptr},
};

// The dual interface is the coclass's default.
const com::ImplementedDesc kImplemented[] = {{&kInterfaceIid, com::IMPLTYPEFLAG_FDEFAULT}};

// Hidden, dual and automation-compatible, so hosts can bind through the vtable or IDispatch.
const InterfaceDesc kInterfaces[] = {
    {"_clsXMLsigning", &kInterfaceIid, InterfaceKind::Dispatch,
     com::TYPEFLAG_FHIDDEN | com::TYPEFLAG_FDUAL | com::TYPEFLAG_FOLEAUTOMATION | com::TYPEFLAG_FDISPATCHABLE, nullptr,
     com::List(kMembers)},
};

const com::CoclassDesc kCoclasses[] = {
    {kClassName, &kClassClsid, com::TYPEFLAG_FCANCREATE, nullptr, com::List(kImplemented)},
};

// The library name "signer" with the module's library GUID and version, in the neutral locale.
const com::TypeLibDesc kLibrary{"signer",          &kTypeLibId, kVerMajor, kVerMinor, LOCALE_NEUTRAL, 0, "signer",
                                nullptr,           com::List(kInterfaces), com::List(kCoclasses)};

// Resource ID 1 carries this library.
const framework::TypeLibResource kTypeLibs[] = {{1, &kLibrary}};

// Only the type-library list is filled; the other slots are empty.
const framework::ResourceTable kTable{{}, {}, {}, {}, nullptr, framework::List(kTypeLibs)};

}  // namespace

// The address of a static table, valid as long as the module is loaded.
CS_EXPORT const framework::ResourceTable* CsModuleResources() { return &kTable; }
