; Guest programs that go wrong, one case per run: the test hands the case in BX, the image's load
; segment in AX and an offset in the image in CX. Every case must end in a report from the
; harness, never at the program's end.
%include "guest_program.inc"

start:
        mov     [image+2], ax
        mov     [image], cx
        shl     bx, 1
        jmp     [cases + bx]

cases:  dw      call_no_entry, call_without_arguments, jump_instead_of_call, unknown_interrupt
        dw      invalid_opcode, endless_loop, write_past_memory, own_trap, stray_halt
        dw      unknown_dos_function

call_no_entry:                          ; a far call to CX in the image with two words
        mov     ax, 1
        push    ax
        push    ax
        call    far [image]
        jmp     finish

call_without_arguments:                 ; an entry of 4 argument bytes called with none, at the
        call    far [image]             ; top of the stack
        jmp     finish

jump_instead_of_call:                   ; the arguments pushed but no return address: the
        mov     ax, 1                   ; entry's far return takes them for one
        push    ax                      ; (two words of the caller's own below them)
        push    ax
        push    ax
        push    ax
        jmp     far [image]

unknown_interrupt:
        int     60h
        jmp     finish

invalid_opcode:
        db      0Fh, 0FFh
        jmp     finish

endless_loop:
        jmp     endless_loop

write_past_memory:                      ; a 32-bit address beyond the 8086's reach
        cpu     386
        mov     ebx, 200000h
        a32 mov [ebx], al
        cpu     8086
        jmp     finish

own_trap:                               ; the entry trap outside the driver's image
        int     0F1h
        db      31
        jmp     finish

stray_halt:
        hlt
        jmp     finish

unknown_dos_function:
        mov     ah, 30h
        int     21h
        jmp     finish

data_start:
image:  dw      0, 0
