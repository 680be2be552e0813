; The tests' far entry into the real-mode driver: saves the caller's segments and stack, switches
; to the driver's data segment and its own stack there, copies the argument words, calls the C++
; entry (32-bit near call, cdecl) and returns far with the result in DX:AX.
;   AX = entry index, or FFFFh for InitDriver
;   CX = argument words, DS:SI = the words in push order (InitDriver: segment, offset)
; The driver's data segment follows its code: CS + pc98drv_rm_code_paragraphs.
bits 16
extern pc98drv_rm_call, pc98drv_rm_init, pc98drv_rm_code_paragraphs
global pc98drv_test_entry, pc98drv_rm_disable_interrupts, pc98drv_rm_enable_interrupts

section .text.pc98drv_stub progbits alloc exec
pc98drv_test_entry:
    push ds
    push es
    push bp
    push si
    push di
    push bx
    mov bx, cs
    add bx, pc98drv_rm_code_paragraphs
    mov es, bx
    mov di, words
    cld
    rep movsw
    mov ds, bx
    mov [savedSs], ss
    mov [savedSp], sp
    mov ss, bx
    mov esp, stackTop
    movzx eax, ax
    cmp ax, 0xFFFF
    je .init
    push dword words
    push eax
    call dword pc98drv_rm_call
    jmp .back
.init:
    movzx edx, word [words + 2]
    push edx
    movzx edx, word [words]
    push edx
    call dword pc98drv_rm_init
.back:
    mov edx, eax
    shr edx, 16
    mov ss, [savedSs]
    mov sp, [savedSp]
    pop bx
    pop di
    pop si
    pop bp
    pop es
    pop ds
    retf

; The driver's interrupt-flag routines, called with a 32-bit near call.
pc98drv_rm_disable_interrupts:
    cli
    o32 ret
pc98drv_rm_enable_interrupts:
    sti
    o32 ret

section .pc98drv_stack nobits alloc write
savedSs: resw 1
savedSp: resw 1
words: resw 16
    alignb 16
    resb 4096
stackTop:
