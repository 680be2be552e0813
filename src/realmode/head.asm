; The real-mode image's head and far entries (nasm, ELF32 for ld with realmode.ld).
;
;   0000h  jmp near InitDriver
;   0003h  far address of DriverName (its segment word relocated at load)
;   0007h  the sign-on line: 77 characters, CR, LF, '$'
;   0057h  ten return stubs: retf, retf 2 .. retf 18
;   0073h  the entry table: 52 offsets of the entries' stubs
;   00DBh  InitDriver: a short jump over the two interrupt-flag routines at 00DDh (cli) and
;          00E0h (sti), which the C++ calls and a CPU emulator may watch; the processor test;
;          then the common far entry, the 52 stubs and the table an 8086 or 286 gets.
;
; A far entry keeps what the caller keeps across a call (DS, BP, SS:SP, the direction flag as
; called) and puts only BP and DS on the caller's stack: it switches to the driver's data segment
; (DS = ES = SS) and a stack at the top of it, copies the argument words there in push order and
; calls the C++ with a 32-bit near call. A MOV SS holds off interrupts for the next instruction,
; which loads SP, so no cli/sti brackets the switch. Not re-entrant, as the entries themselves.
;
; An 8086, V30 or 286 gets no driver: InitDriver asks DOS nothing, draws nothing, writes
; driverCode 0 (not 13), colorCount 0 (for the two magics that ask for it), hands out a table
; whose entries are the bare return stubs, and returns 0.

%include "entries.inc"
%include "entry_stubs.inc"

extern pc98drv_rm_call
extern pc98drv_rm_init
extern pc98drv_rm_code_paragraphs  ; the data segment's paragraph, from the load segment
extern pc98drv_rm_stack_top

global pc98drv_rm_head
global pc98drv_rm_head_entry_table
global pc98drv_rm_disable_interrupts
global pc98drv_rm_enable_interrupts

bits 16

; Places the code at exactly offset %1 of the segment: fails to assemble before or past it.
%macro AT_OFFSET 1
    times (%1) - ($ - $$) db 0
    times ($ - $$) - (%1) db 0
%endmacro

; Records the code offset of a word that holds a segment, for the image's relocation table.
%macro SEGMENT_WORD 1
    [section .pc98drv_relocs]
    dw %1
    __SECT__
%endmacro

section .pc98drv_relocs alloc noexec nowrite align=1

section .data.entry alloc noexec write align=2
saved_sp:   dw 0  ; the caller's SS:SP while an entry runs
saved_ss:   dw 0
exit_stub:  dw 0  ; the return stub's offset; bit 15: the result is DX:AX

section .text.head alloc exec nowrite align=16
cpu 8086
pc98drv_rm_head:
    jmp near InitDriver
    dw 0                                       ; DriverName: the data segment's first bytes
name_segment:
    dw pc98drv_rm_code_paragraphs
    SEGMENT_WORD name_segment
    db SIGN_ON_TEXT, 13, 10, '$'

    AT_OFFSET 57h
return_stub_0:
    retf
%assign bytes 2
%rep 9
return_stub_ %+ bytes:
    retf bytes
%assign bytes bytes + 2
%endrep

    AT_OFFSET 73h
pc98drv_rm_head_entry_table:
    ENTRY_TABLE

    AT_OFFSET 0DBh
InitDriver:
    jmp short init_body
pc98drv_rm_disable_interrupts:
    cli
    o32 ret
pc98drv_rm_enable_interrupts:
    sti
    o32 ret
init_body:
    push bp
    mov bp, sp
    push ds
    ; FLAGS bits 12-15: an 8086 or V30 keeps them set, a 286 in real mode keeps them clear;
    ; a 386 or later lets a program clear them all and set some.
    pushf
    pop cx
    mov ax, cx
    and ax, 0FFFh
    push ax
    popf
    pushf
    pop ax
    and ax, 0F000h
    cmp ax, 0F000h
    je init_older
    mov ax, cx
    or ax, 0F000h
    push ax
    popf
    pushf
    pop ax
    push cx
    popf
    test ax, 0F000h
    jz init_older
    mov bx, 0FFFFh
    mov cx, 2
    mov dx, return_stub_4
    jmp Enter
init_older:
    push cx
    popf
    les bx, [bp + 6]
    xor ax, ax
    mov [es:bx + PC98DRV_PARAM_DRIVER_CODE], ax
    mov word [es:bx + PC98DRV_PARAM_ENTRY_TABLE], null_entry_table
    mov [es:bx + PC98DRV_PARAM_ENTRY_TABLE + 2], cs
    mov dx, [es:bx + PC98DRV_PARAM_CALLER_MAGIC] ; A55Ah or A55Bh: colorCount
    and dl, 0FEh
    cmp dx, 0A55Ah
    jne init_told
    mov [es:bx + PC98DRV_PARAM_COLOR_COUNT], ax
init_told:
    pop ds
    pop bp
    retf 4

cpu 386
; From a stub: BP and DS pushed, BP = SP; BX = the entry's index (FFFFh: InitDriver), CX = its
; argument words, DX = its return stub, bit 15 set when the result is DX:AX.
Enter:
    db 0B8h                                    ; mov ax, the data segment
data_segment:
    dw pc98drv_rm_code_paragraphs
    SEGMENT_WORD data_segment
    mov ds, ax
    mov [saved_sp], sp
    mov [saved_ss], ss
    mov [exit_stub], dx
    mov dx, ss
    mov ss, ax
    mov esp, pc98drv_rm_stack_top
    mov es, dx
    lea si, [bp + 6]
    jcxz .copied
.copy:                                         ; the last word pushed first: words[0] lowest
    push word [es:si]
    add si, 2
    loop .copy
.copied:
    mov es, ax
    cmp bx, 0FFFFh
    je .init
    mov eax, esp
    push eax
    movzx ebx, bx
    push ebx
    call dword pc98drv_rm_call
    jmp .back
.init:                                         ; words: ParamBlock segment, offset
    movzx eax, word [esp + 2]
    push eax
    movzx eax, word [esp + 4]
    push eax
    call dword pc98drv_rm_init
.back:
    test byte [exit_stub + 1], 80h
    jz .narrow
    mov edx, eax
    shr edx, 16
.narrow:
    mov bx, [exit_stub]
    and bx, 7FFFh
    mov cx, [saved_sp]
    mov ss, [saved_ss]
    mov sp, cx
    pop ds
    pop bp
    jmp bx

%macro ENTRY_STUB 4  ; index, argument words, argument bytes, result is DX:AX
    push bp
    mov bp, sp
    push ds
    mov bx, %1
    mov cx, %2
    mov dx, return_stub_%3 + 8000h * %4
    jmp Enter
%endmacro

    ENTRY_STUBS

null_entry_table:
    NULL_ENTRY_TABLE
section .note.GNU-stack noalloc noexec nowrite progbits
