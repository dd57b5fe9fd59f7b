#pragma once
// The script service libraries: each is a component of the fixed creation
// order (its state made again at every restart) and a script library.
#include "include/component_descriptor.h"
#include "include/native.h"

extern const ComponentDescriptor kMathComponent;
extern const NativeLibrary kMathLibrary;

extern const ComponentDescriptor kTorvikModelEngineComponent;
extern const NativeLibrary kTorvikModelEngineLibrary;

extern const ComponentDescriptor kQuenorInputEngineComponent;
extern const NativeLibrary kQuenorInputEngineLibrary;

extern const ComponentDescriptor kInputStringComponent;
extern const NativeLibrary kInputStringLibrary;

// No state and no slot of the creation order.
extern const NativeLibrary kOutputLogLibrary;

extern const ComponentDescriptor kSystemServiceComponent;
extern const NativeLibrary kSystemServiceLibrary;

extern const ComponentDescriptor kSulvanADVEngineComponent;
extern const NativeLibrary kSulvanADVEngineLibrary;

extern const ComponentDescriptor kVSFileComponent;
extern const NativeLibrary kVSFileLibrary;

extern const ComponentDescriptor kMsgSkipComponent;
extern const NativeLibrary kMsgSkipLibrary;

extern const ComponentDescriptor kCommonSystemDataComponent;
extern const NativeLibrary kCommonSystemDataLibrary;

extern const ComponentDescriptor kPassRegisterComponent;
extern const NativeLibrary kPassRegisterLibrary;

// No state and no slot of the creation order.
extern const NativeLibrary kFileOperationLibrary;
extern const NativeLibrary kInstallInfoLibrary;
